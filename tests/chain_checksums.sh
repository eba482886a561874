#!/usr/bin/env bash
# Runs a small chain of the data tools and prints "FILE SHA256" for every file it made,
# so that a change can show that no output byte moved: run it before and after, then
# diff the two listings.
#
#   tests/chain_checksums.sh [--bin BIN_DIR] [--ratings N] [--seed S] OUT_DIR
#   tests/chain_checksums.sh --list DIR      # only the listing of an existing folder
#
# The chain: make_dataset OUT_DIR/download (N ratings, seed S), pack_training and
# movie_rmse in OUT_DIR/work, prepare_inputs of OUT_DIR/download with drive C at OUT_DIR/drive_c, and,
# when the research set lies beside the source tree, import_ratings of its ratings and
# movies into OUT_DIR/imported. Each program's stdout, stderr and exit status are kept
# as files too (OUT_DIR/console/). BIN_DIR defaults to build/bin of this tree.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bin="$here/build/bin"
ratings=200000
seed=7

list() {
  (cd "$1" && find . -type f ! -name '*.tmp-*' -printf '%P\0' | LC_ALL=C sort -z |
    xargs -0 -r sha256sum | awk '{ h = $1; sub(/^[0-9a-f]+  /, ""); print $0, h }')
}

out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --list) [ $# -eq 2 ] || { echo "usage: $0 --list DIR" >&2; exit 2; }; list "$2"; exit 0 ;;
    --bin) bin="$2"; shift 2 ;;
    --ratings) ratings="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    -*) echo "chain_checksums.sh: unknown option $1" >&2; exit 2 ;;
    *) out="$1"; shift ;;
  esac
done
[ -n "$out" ] || { echo "usage: $0 [--bin BIN_DIR] [--ratings N] [--seed S] OUT_DIR" >&2; exit 2; }
bin="$(cd "$bin" && pwd)"
rm -rf "$out"
mkdir -p "$out/work/data" "$out/drive_c" "$out/console"
out="$(cd "$out" && pwd)"

# run NAME WORKDIR PROGRAM ARGS...: keeps stdout, stderr and the exit status.
run() {
  local name=$1 dir=$2
  shift 2
  local status=0
  (cd "$dir" && "$@" </dev/null >"$out/console/$name.out" 2>"$out/console/$name.err") || status=$?
  echo "$status" >"$out/console/$name.status"
}

run make_dataset "$out" "$bin/make_dataset" download --ratings "$ratings" --seed "$seed" --threads 2
run pack_training "$out/work" "$bin/pack_training"
run movie_rmse "$out/work" "$bin/movie_rmse"
run prepare_inputs "$out/work" env RATINGLAB_DRIVE_C="$out/drive_c" "$bin/prepare_inputs" ../download
research="$here/../shared/data/ml-latest-small"
if [ -f "$research/ratings.csv" ] && [ -x "$bin/import_ratings" ]; then
  run import_ratings "$out" "$bin/import_ratings" "$research/ratings.csv" imported \
    --movies "$research/movies.csv"
fi
list "$out"
