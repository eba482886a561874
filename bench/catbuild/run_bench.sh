#!/bin/bash
# Full-size timings of the builder programs, one after another, each under the shared
# benchmark lock. Usage:
#   run_bench.sh BIN_DIR [PROGRAM...]
# USERDATA names the userdata1.dat to use (default: the one bench/all/run.sh
# prepared, /work/bench_data/experiment/drive_c/ratinglab/dataset/userdata1.dat).
# Works in /work/bench_data/catbuild/ (its own drive_c). The catbuild_4_grow run
# makes the member file the other runs read, reshaped to the shape each one reads;
# without that run, a member file left there by an earlier one is used.
# Prints one line per program: exit status, wall time, user time, peak memory.
set -u
BIN=$(cd "$1" && pwd); shift
USERDATA=${USERDATA:-/work/bench_data/experiment/drive_c/ratinglab/dataset/userdata1.dat}
LOCK=/work/bench_data/.bench.lock
[ -f "$USERDATA" ] || { echo "run_bench.sh: no $USERDATA (make one with bench/all/run.sh)" >&2; exit 2; }
ROOT=/work/bench_data/catbuild
DS=$ROOT/drive_c/ratinglab/dataset
mkdir -p "$DS" "$ROOT/work/dataset"
ln -sf "$USERDATA" "$DS/userdata1.dat"
ln -sf "$USERDATA" "$ROOT/work/dataset/userdata1.dat"
export RATINGLAB_DRIVE_C=$ROOT/drive_c
export RATINGLAB_SEED=20261211
PROGRAMS=${*:-catbuild_4_grow catbuild_4 catbuild_1 catbuild_2 catbuild_5 catbuild_7 catbuild_6 catbuild_3 catbuild_3_grow catbuild_5_grow catbuild_6_grow catbuild_7_grow}
BASE=$ROOT/members_32xquarter.dat

# reshape SRC ROWS DST NEWROWS NEWCOLS: copies row by row (the source rows are
# NUSERS/4 long), padding or cutting each row and repeating rows when more are wanted.
reshape() {
  python3 - "$@" <<'PY'
import sys
src, rows, dst, nr, nc = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
data = open(src, 'rb').read()
cols = len(data) // 4 // rows
out = bytearray()
for r in range(nr):
    row = data[(r % rows) * cols * 4:((r % rows) + 1) * cols * 4]
    out += row[:nc * 4] + bytes(max(0, nc * 4 - len(row)))
open(dst, 'wb').write(out)
PY
}
QUARTER=$(python3 -c "import struct; print(round(struct.unpack('<3i', open('$USERDATA','rb').read(12))[2] / 4))")

for p in $PROGRAMS; do
  case $p in
    catbuild_1) cp "$BASE" "$ROOT/work/dataset/catbinweights1.dat" ;;
    catbuild_2) cp "$BASE" "$DS/catbinweights1.dat" ;;
    catbuild_3) reshape "$BASE" 32 "$DS/catbinweights2.dat" 64 "$QUARTER" ;;
    catbuild_4|catbuild_5|catbuild_7) cp "$BASE" "$DS/catbinweights2.dat" ;;
    catbuild_6) reshape "$BASE" 32 "$DS/catbinweights1.dat" 32 1000 ;;
  esac
  cd "$ROOT/work"
  flock "$LOCK" /usr/bin/time -v "$BIN/$p" </dev/null >"$ROOT/$p.out" 2>"$ROOT/$p.time"
  rc=$?
  wall=$(grep 'Elapsed' "$ROOT/$p.time" | awk '{print $NF}')
  user=$(grep 'User time' "$ROOT/$p.time" | awk '{print $NF}')
  rss=$(grep 'Maximum resident' "$ROOT/$p.time" | awk '{print $NF}')
  echo "$p rc=$rc wall=$wall user=$user peak_kb=$rss" | tee -a "$ROOT/results.txt"
  if [ "$p" = catbuild_4_grow ]; then cp "$DS/catbinweights1.dat" "$BASE"; fi
done
