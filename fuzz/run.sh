#!/usr/bin/env bash
# fuzz/run.sh [SECONDS] [TARGET...]: builds the libFuzzer targets with clang (build-fuzz/)
# and runs each for SECONDS (default 30), one after the other, starting from its seeds in
# fuzz/corpus/NAME/ and the inputs earlier runs kept (build-fuzz/corpus/NAME/). Fails on
# a crash, a sanitizer report, a leak, a broken property or a hang (10 s per input); the
# input that did it is left in build-fuzz/artifacts/. Closing table: per target the
# executions, the corpus size and the result. No targets named: all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
build=build-fuzz
targets=("$@")
# An input larger than the default limit is needed only where one category of the
# full movie count takes 71080 bytes.
max_len() { case "$1" in weightsb) echo 160000 ;; *) echo 4096 ;; esac; }

CC=clang CXX=clang++ cmake -S . -B "$build" -DRATINGLAB_FUZZ=ON -DRATINGLAB_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target fuzz_targets >/dev/null
if [ ${#targets[@]} -eq 0 ]; then  # every target fuzz/targets.cmake lists
  mapfile -t targets < <(sed -n 's/^fuzz_target(\([a-z0-9_]*\).*/\1/p' fuzz/targets.cmake)
fi

mkdir -p "$build/artifacts" "$build/logs"
summary=()
failed=0
passed=0
for name in "${targets[@]}"; do
  corpus="$build/corpus/$name"
  log="$build/logs/$name.log"
  mkdir -p "$corpus"
  status=0
  "$build/bin/fuzz_$name" "$corpus" "fuzz/corpus/$name" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len="$(max_len "$name")" \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
    >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  corp=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -1 | cut -d' ' -f2)
  if [ "$status" -eq 0 ]; then
    result="ok"
    passed=$((passed + 1))
  else
    result="FAILED (status $status; see $log)"
    failed=$((failed + 1))
    grep -E 'ERROR|SUMMARY|fuzz target:|Test unit written' "$log" | head -5 >&2 || true
  fi
  summary+=("$(printf '%-16s %12s executions  corpus %-12s %s' "$name" "${runs:-?}" "${corp:-?}" "$result")")
done
echo "fuzzing, $seconds s per target:"
printf '  %s\n' "${summary[@]}"
echo "fuzzing: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
