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

if [ "$sanitizers" -eq 1 ]; then scripts/install_deps.sh --fuzz; else scripts/install_deps.sh; fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
[ "$sanitizers" -eq 1 ] || exit 0

# Any sanitizer report stops the program that made it, so the test holding it fails.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DRATINGLAB_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"
fuzz/run.sh 30
