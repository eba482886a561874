#!/usr/bin/env bash
# Byte identity of the builder against an earlier build: builds the builder programs of
# a git revision (default main) and of this tree, runs every program of both with the
# same RATINGLAB_SEED on the same generated userdata1.dat and the same member files,
# and compares the sha256 of everything each run writes (weights.dat, weightsb.dat,
# the member files) and of its stdout transcript. Prints the wall time of both.
#
#   bench/catbuild/compare_builds.sh [--base REV] [--new REV] [--ratings N] [--seed S]
#                                    [--folder DIR] [--only PROGRAMS]
#
# --new      build this revision instead of the working tree
# --ratings  training ratings of the generated set (default 20000000; make_dataset
#            and prepare_inputs of this tree make it, shaped like the full set)
# --folder   work folder (default /work/bench_data/catbuild_compare, else
#            build/catbuild_compare); builds go to its base_build/ and new_build/
# --only     a comma separated list of programs (default: all twelve)
# Each run is timed under the shared benchmark lock (/work/bench_data/.bench.lock when it exists).
# Exit status 0 when every output is identical, 1 otherwise.
set -uo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
base_rev=main
new_rev=""
ratings=20000000
seed=20261212
folder=""
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --base) base_rev=$2; shift 2 ;;
    --new) new_rev=$2; shift 2 ;;
    --ratings) ratings=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --folder) folder=$2; shift 2 ;;
    --only) only=",$2,"; shift 2 ;;
    --help|-h) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "compare_builds.sh: unknown option: $1" >&2; exit 2 ;;
  esac
done
if [ -z "$folder" ]; then
  if [ -d /work/bench_data ]; then folder=/work/bench_data/catbuild_compare; else folder=$root/build/catbuild_compare; fi
fi
lock=/work/bench_data/.bench.lock
[ -e "$lock" ] || [ -w /work ] || lock=$folder/.lock
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
PROGRAMS="catbuild_4_grow catbuild_3_grow catbuild_5_grow catbuild_6_grow catbuild_7_grow
catbuild_4 catbuild_5 catbuild_7 catbuild_3 catbuild_6 catbuild_1 catbuild_2"
targets=$(echo $PROGRAMS | tr ' ' '\n')

# --- the two builds ------------------------------------------------------------------
build() {  # SOURCE BUILD_DIR EXTRA_TARGETS...
  local src=$1 dir=$2
  shift 2
  # A build folder made from another source folder is made anew.
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$src" "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DRATINGLAB_TESTS=OFF -DRATINGLAB_BENCH=ON \
    >"$dir.cmake.log" 2>&1 &&
    cmake --build "$dir" -j2 --target $targets "$@" >"$dir.build.log" 2>&1 ||
    { echo "compare_builds.sh: build of $src failed ($dir.build.log)" >&2; exit 2; }
}
export_rev() {  # REV FOLDER
  rm -rf "$2"
  mkdir -p "$2"
  git -C "$root" archive "$1" | tar -x -C "$2" || { echo "compare_builds.sh: cannot export $1" >&2; exit 2; }
}
export_rev "$base_rev" "$folder/base_src"
new_src=$root
if [ -n "$new_rev" ]; then
  export_rev "$new_rev" "$folder/new_src"
  new_src=$folder/new_src
fi
echo "base: $base_rev ($(git -C "$root" rev-parse --short "$base_rev")), new: ${new_rev:-the working tree}"
build "$folder/base_src" "$folder/base_build"
build "$new_src" "$folder/new_build" make_dataset prepare_inputs

# --- the data ------------------------------------------------------------------------
data=$folder/data
if [ ! -f "$data/userdata1.dat" ] || [ "$(cat "$data/shape" 2>/dev/null)" != "$ratings" ]; then
  rm -rf "$data"
  mkdir -p "$data/work" "$data/drive_c"
  flock "$lock" "$folder/new_build/bin/make_dataset" "$data/raw" --ratings "$ratings" --seed 7 \
    >/dev/null || exit 2
  (cd "$data/work" && RATINGLAB_DRIVE_C=$data/drive_c flock "$lock" \
     "$folder/new_build/bin/prepare_inputs" "$data/raw" </dev/null >/dev/null) || exit 2
  mv "$data/drive_c/ratinglab/dataset/userdata1.dat" "$data/userdata1.dat"
  rm -rf "$data/raw" "$data/work" "$data/drive_c"
  echo "$ratings" >"$data/shape"
fi
nusers=$(od -An -t d4 -j 8 -N 4 "$data/userdata1.dat" | tr -d ' ')
quarter=$(python3 -c "print(round($nusers / 4))")

# Member files every load run reads, from the base build's catbuild_4_grow run:
# M32 = 32 x NUSERS/4 (as grown), M64 = the same twice (64 x NUSERS/4), M1000 = the
# first 1000 slots of each row of M32.
make_member_files() {
  python3 - "$1" "$quarter" "$data" <<'PY'
import sys
src, q, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
m32 = open(src, 'rb').read()
open(out + '/M32.dat', 'wb').write(m32)
open(out + '/M64.dat', 'wb').write(m32 + m32)
open(out + '/M1000.dat', 'wb').write(b''.join(m32[r * q * 4:r * q * 4 + 4000] for r in range(32)))
PY
}

selected() { [ -z "$only" ] || [[ "$only" == *",$1,"* ]]; }

# run_one BUILD PROGRAM: one run in a fresh dataset folder; its outputs are hashed.
run_one() {
  local b=$1 p=$2 run=$folder/run_$1/$2
  rm -rf "$run"
  mkdir -p "$run/drive_c/ratinglab/dataset" "$run/work/dataset"
  local ds=$run/drive_c/ratinglab/dataset
  [ "$p" = catbuild_1 ] && ds=$run/work/dataset
  ln -s "$data/userdata1.dat" "$ds/userdata1.dat"
  case $p in
    catbuild_1|catbuild_2) cp "$data/M32.dat" "$ds/catbinweights1.dat" ;;
    catbuild_3) cp "$data/M64.dat" "$ds/catbinweights2.dat" ;;
    catbuild_4|catbuild_5|catbuild_7) cp "$data/M32.dat" "$ds/catbinweights2.dat" ;;
    catbuild_6) cp "$data/M1000.dat" "$ds/catbinweights1.dat" ;;
  esac
  (cd "$run/work" && RATINGLAB_DRIVE_C=$run/drive_c RATINGLAB_SEED=$seed \
     flock "$lock" /usr/bin/time -f "%e %M" -o "$run/time" "$folder/${b}_build/bin/$p" \
     </dev/null >"$run/stdout" 2>"$run/stderr")
  echo $? >"$run/status"
  (cd "$run" && sha256sum stdout status $(cd "$run" && ls "${ds#$run/}"/*.dat | grep -v userdata1) \
     | sed "s#  .*/#  #") >"$run/sums"
}

status=0
printf '%-16s %10s %10s  %s\n' program "base s" "new s" "outputs"
for p in $PROGRAMS; do
  if ! selected "$p"; then
    continue
  fi
  if [[ $p != *_grow ]] && [ ! -f "$data/M32.dat" ]; then
    run_one base catbuild_4_grow
    make_member_files "$folder/run_base/catbuild_4_grow/drive_c/ratinglab/dataset/catbinweights1.dat"
  fi
  run_one base "$p"
  run_one new "$p"
  [ "$p" = catbuild_4_grow ] &&
    make_member_files "$folder/run_base/catbuild_4_grow/drive_c/ratinglab/dataset/catbinweights1.dat"
  bt=$(cut -d' ' -f1 "$folder/run_base/$p/time")
  nt=$(cut -d' ' -f1 "$folder/run_new/$p/time")
  files=$(awk '{printf "%s ", $2}' "$folder/run_new/$p/sums")
  if cmp -s "$folder/run_base/$p/sums" "$folder/run_new/$p/sums"; then
    printf '%-16s %10s %10s  identical: %s\n' "$p" "$bt" "$nt" "$files"
  else
    printf '%-16s %10s %10s  DIFFERENT:\n' "$p" "$bt" "$nt"
    diff "$folder/run_base/$p/sums" "$folder/run_new/$p/sums" | sed 's/^/    /'
    status=1
  fi
done
exit $status
