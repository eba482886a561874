#!/usr/bin/env bash
# Installs what the build, the tests and the analysis package need when it is missing:
# g++, cmake, GoogleTest, zlib (the demo's PNG images), and numpy and matplotlib for
# Debian's Python 3 (python/ratinglab). Quiet when everything is there.
#   scripts/install_deps.sh --fuzz   also clang with its libFuzzer runtime (the fuzz
#                                    targets; scripts/test.sh --sanitizers asks for it).
set -euo pipefail
fuzz=0
[ "${1:-}" = "--fuzz" ] && fuzz=1
need=()
has_deb() { dpkg -s "$1" 2>/dev/null | grep -q '^Status: install ok installed'; }
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
[ -e /usr/lib/x86_64-linux-gnu/cmake/GTest ] || [ -e /usr/lib/cmake/GTest ] \
  || [ -e /usr/share/cmake/GTest ] || ls /usr/lib/*/cmake/GTest >/dev/null 2>&1 || need+=(libgtest-dev)
[ -e /usr/include/zlib.h ] || has_deb zlib1g-dev || need+=(zlib1g-dev)
# The Debian packages serve Debian's interpreter, /usr/bin/python3.
for pkg in numpy matplotlib; do
  if ! { [ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import $pkg" >/dev/null 2>&1; }; then
    has_deb "python3-$pkg" || need+=("python3-$pkg")
  fi
done
if [ "$fuzz" -eq 1 ]; then
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  { command -v clang++ >/dev/null 2>&1 \
    && [ -e "$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)" ]; } || need+=(libclang-rt-dev)
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  # Never a prompt (CI has no stdin): root runs apt-get itself, anyone else through
  # sudo -n, which fails at once when it would ask for a password.
  as_root=(env DEBIAN_FRONTEND=noninteractive)
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 \
      || { echo "install_deps.sh: not root and no sudo; install as root: ${need[*]}" >&2; exit 1; }
    as_root=(sudo -n "${as_root[@]}")
  fi
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
