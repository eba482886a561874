#!/usr/bin/env bash
# Builds the toolkit and runs the whole test suite (build/).
#   scripts/test.sh --sanitizers   then also builds the suite with AddressSanitizer and
#                                  UndefinedBehaviorSanitizer (build-asan/) and runs it
#                                  again, and runs every fuzz target for 30 s (build-fuzz/,
#                                  clang; fuzz/run.sh). This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitizers=0
for arg in "$@"; do
  case "$arg" in
    --sanitizers) sanitizers=1 ;;
    -h|--help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "test.sh: unknown option $arg (see --help)" >&2; exit 2 ;;
  esac
done
jobs=$(nproc)
# Each stage names itself; the first failing one ends the run with its name and status.
stage="installing what the build needs"
trap 'status=$?; [ "$status" -eq 0 ] || echo "test.sh: FAILED while $stage (status $status)" >&2' EXIT
step() { stage=$1; echo "== test.sh: $stage" >&2; }

if [ "$sanitizers" -eq 1 ]; then scripts/install_deps.sh --fuzz; else scripts/install_deps.sh; fi
step "building build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
step "running the suite (build/)"
ctest --test-dir build --output-on-failure -j"$jobs"
[ "$sanitizers" -eq 1 ] || exit 0

# Any sanitizer report stops the program that made it, so the test holding it fails.
step "building the suite with the sanitizers (build-asan/)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DRATINGLAB_SANITIZE=ON
cmake --build build-asan -j"$jobs"
step "running the suite with the sanitizers (build-asan/)"
ctest --test-dir build-asan --output-on-failure -j"$jobs"
step "fuzzing (build-fuzz/)"
fuzz/run.sh 30
echo "test.sh: every stage passed" >&2
