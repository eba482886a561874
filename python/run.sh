#!/usr/bin/env bash
# Runs Python with the ratinglab package (this folder) on its path, through the first
# interpreter that has numpy and matplotlib, else the first that has numpy: the one
# named by RATINGLAB_PYTHON, python3 on PATH, then Debian's /usr/bin/python3.
#
#   python/run.sh -m ratinglab.plot EXP
#
# Exit status 77 (and one line on stderr) when no interpreter has numpy;
# scripts/install_deps.sh installs python3-numpy and python3-matplotlib.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
chosen=""
numpy_only=""
for py in ${RATINGLAB_PYTHON:+"$RATINGLAB_PYTHON"} python3 /usr/bin/python3; do
  command -v "$py" >/dev/null 2>&1 || continue
  if "$py" -c 'import numpy, matplotlib' >/dev/null 2>&1; then
    chosen=$py
    break
  fi
  if [ -z "$numpy_only" ] && "$py" -c 'import numpy' >/dev/null 2>&1; then numpy_only=$py; fi
done
chosen=${chosen:-$numpy_only}
if [ -z "$chosen" ]; then
  echo "python/run.sh: no Python 3 with numpy (tried ${RATINGLAB_PYTHON:+$RATINGLAB_PYTHON, }python3, /usr/bin/python3); scripts/install_deps.sh installs python3-numpy" >&2
  exit 77
fi
export PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"
exec "$chosen" "$@"
