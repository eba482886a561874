"""A small experiment made once per test process by the built run_experiment: 150000
generated ratings of 1000 users, enough for movie_rmse to keep neighbours.

The programs are taken from RATINGLAB_BIN_DIR (set by ctest), else build/bin of the
source tree. Without them the tests that need the chain are skipped.
"""

import atexit
import functools
import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BIN = os.environ.get("RATINGLAB_BIN_DIR") or os.path.join(SOURCE, "build", "bin")
ARGS = ["--ratings", "150000", "--users", "1000", "--seed", "3"]


def scratch() -> str:
    """A fresh folder, removed when the process ends."""
    path = tempfile.mkdtemp(prefix="ratinglab-py-")
    atexit.register(shutil.rmtree, path, True)
    return path


@functools.lru_cache(maxsize=None)
def experiment() -> str:
    """The folder of the finished experiment (made on first use)."""
    runner = os.path.join(BIN, "run_experiment")
    if not os.access(runner, os.X_OK):
        raise unittest.SkipTest(f"{runner} is not built")
    exp = os.path.join(scratch(), "exp")
    run = subprocess.run([runner, *ARGS, exp], stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if run.returncode != 0:
        raise AssertionError(f"run_experiment failed ({run.returncode}):\n{run.stdout}\n{run.stderr}")
    return exp


def dataset(exp: str, name: str = "") -> str:
    return os.path.join(exp, "drive_c", "ratinglab", "dataset", name)


def work(exp: str, name: str = "") -> str:
    return os.path.join(exp, "work", name)
