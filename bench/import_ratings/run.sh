#!/usr/bin/env bash
# Import speed on a 25-million-line ratings file: wall time and peak memory of
# import_ratings from /usr/bin/time -v, taken under the shared benchmark lock.
#
#   bench/import_ratings/run.sh [DATA_DIR]
#
# DATA_DIR (default /work/bench_data/import_25m) keeps, and reuses on a later run:
#   raw/         a generated raw set of 25000000 ratings (make_dataset, seed 25)
#   ratings.csv  its training ratings as userId,movieId,rating,timestamp lines (a
#                header, then movie by movie; the timestamp is the rating's day at a
#                time of day that varies with user and movie)
# The import goes to DATA_DIR/imported; the time report to DATA_DIR/import_time.txt.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
data="${1:-/work/bench_data/import_25m}"
bin="${BUILD:-$here/build}/bin"
lock=/work/bench_data/.bench.lock
for p in make_dataset import_ratings; do
  [ -x "$bin/$p" ] || { echo "run.sh: build $p first ($bin/$p)" >&2; exit 1; }
done
mkdir -p "$data"

if [ ! -e "$data/raw/.done" ]; then
  rm -rf "$data/raw"
  flock "$lock" "$bin/make_dataset" "$data/raw" --ratings 25000000 --seed 25
  touch "$data/raw/.done"
fi

if [ ! -e "$data/ratings.csv.done" ]; then
  # Days from 1970-01-01 of a date, in the proleptic Gregorian calendar.
  flock "$lock" bash -c '
    cd "$1/raw/training_set"
    { echo "userId,movieId,rating,timestamp"
      for f in mv_*.txt; do
        awk -F, -v file="$f" "
          NR == 1 { movie = substr(file, 4, 7) + 0; next }
          {
            y = substr(\$3, 1, 4) + 0; m = substr(\$3, 6, 2) + 0; d = substr(\$3, 9, 2) + 0
            if (m <= 2) y -= 1
            era = int(y / 400); yoe = y - era * 400
            doy = int((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5) + d - 1
            days = era * 146097 + yoe * 365 + int(yoe / 4) - int(yoe / 100) + doy - 719468
            printf \"%s,%d,%s,%d\\n\", \$1, movie, \$2, days * 86400 + (\$1 * 37 + movie * 101) % 86400
          }" "$f"
      done
    } > "$1/ratings.csv"' _ "$data"
  touch "$data/ratings.csv.done"
fi

echo "ratings file: $(($(wc -l < "$data/ratings.csv") - 1)) lines, $(du -h "$data/ratings.csv" | cut -f1)" >&2
rm -rf "$data/imported"
flock "$lock" /usr/bin/time -v -o "$data/import_time.txt" \
  "$bin/import_ratings" "$data/ratings.csv" "$data/imported"
grep -E 'Elapsed|Maximum resident|User time|System time' "$data/import_time.txt" >&2
