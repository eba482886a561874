"""Text results: the predictions "results.txt" of predict_qualifying, the error
report tables "errorbyrating.txt" and "errorbysize.txt" of errreport and
errreport_b, and an experiment's "predictions.csv" and "summary.json".

"results.txt": "N:" lines, each followed by one prediction line ("4.00") per query of
that movie, in the order of the qualifying text. The error tables: one line of four
whole numbers in 14-column zones per non-empty cell: the count, the sum of squared
rounded errors, the root mean square in hundredths of a star (V), and the key (100
times the predicted rating in "errorbyrating.txt", the user size class in
"errorbysize.txt").
"""

from __future__ import annotations

import json
from dataclasses import dataclass

import numpy as np

from ._layout import LayoutError
from .query_list import read_groups


@dataclass(frozen=True)
class Results:
    M: int
    Q: int
    QEND: np.ndarray    # int64 [0..M]; movie k owns predictions QEND[k-1]..QEND[k]-1
    QMOVIE: np.ndarray  # int32, movie number of each group, in file order
    QPRED: np.ndarray   # float64, each prediction as written

    def movies(self) -> np.ndarray:
        """The movie number of every prediction."""
        return np.repeat(self.QMOVIE, np.diff(self.QEND))


def read_results(path) -> Results:
    """"results.txt"."""
    g = read_groups(path, "prediction")
    pred = np.empty(len(g.lines), dtype=np.float64)
    for i, line in enumerate(g.lines):
        try:
            pred[i] = float(line)
        except ValueError:
            raise LayoutError(f"{path}: prediction {i + 1}: {line!r}: expected a number like 4.00") from None
    return Results(M=len(g.movies), Q=len(pred), QEND=g.ends, QMOVIE=g.movies, QPRED=pred)


def _four_numbers(path) -> np.ndarray:
    rows = []
    with open(path, "rb") as f:
        for number, line in enumerate(f, 1):
            fields = line.split()
            if not fields:
                continue
            if len(fields) != 4 or not all(x.isdigit() for x in fields):
                raise LayoutError(f"{path}: line {number}: {line.rstrip()!r}: expected four whole numbers")
            rows.append([int(x) for x in fields])
    return np.array(rows, dtype=np.int64).reshape(-1, 4)


@dataclass(frozen=True)
class ErrorByRating:
    RATE_N: np.ndarray   # scored probe entries of each predicted rating
    RATE_SQ: np.ndarray  # their sum of squared rounded errors
    V: np.ndarray        # root mean square in hundredths of a star
    K: np.ndarray        # the predicted rating x 100, ascending

    def rmse(self) -> float:
        """The overall root mean square error over all cells (nan when empty)."""
        n = self.RATE_N.sum()
        return float(np.sqrt(self.RATE_SQ.sum() / n)) if n else float("nan")


@dataclass(frozen=True)
class ErrorBySize:
    SIZE_N: np.ndarray   # scored probe entries of each user size class
    SIZE_SQ: np.ndarray  # their sum of squared rounded errors
    V: np.ndarray        # root mean square in hundredths of a star
    S: np.ndarray        # the size class, ascending


def read_error_by_rating(path) -> ErrorByRating:
    """"errorbyrating.txt"."""
    t = _four_numbers(path)
    return ErrorByRating(RATE_N=t[:, 0], RATE_SQ=t[:, 1], V=t[:, 2], K=t[:, 3])


def read_error_by_size(path) -> ErrorBySize:
    """"errorbysize.txt"."""
    t = _four_numbers(path)
    return ErrorBySize(SIZE_N=t[:, 0], SIZE_SQ=t[:, 1], V=t[:, 2], S=t[:, 3])


@dataclass(frozen=True)
class Predictions:
    user: np.ndarray        # int32, raw user id
    movie: np.ndarray       # int32, movie number
    prediction: np.ndarray  # float64, as in results.txt
    actual: np.ndarray      # float64, the true rating, nan where unknown

    def known(self) -> np.ndarray:
        """Which predictions have a true rating."""
        return ~np.isnan(self.actual)


PREDICTIONS_HEADER = b"user,movie,prediction,actual"


def read_predictions_csv(path) -> Predictions:
    """An experiment's "predictions.csv": the header user,movie,prediction,actual,
    then one line per prediction of results.txt, in its order (actual may be empty)."""
    with open(path, "rb") as f:
        lines = f.read().splitlines()
    if not lines or lines[0].strip() != PREDICTIONS_HEADER:
        raise LayoutError(f"{path}: line 1: expected the header {PREDICTIONS_HEADER.decode()}")
    rows = [(number, line) for number, line in enumerate(lines[1:], 2) if line.strip()]
    user = np.empty(len(rows), np.int32)
    movie = np.empty(len(rows), np.int32)
    pred = np.empty(len(rows), np.float64)
    actual = np.full(len(rows), np.nan)
    for i, (number, line) in enumerate(rows):
        try:
            u, m, p, a = line.split(b",")
            user[i], movie[i], pred[i] = int(u), int(m), float(p)
            if a.strip():
                actual[i] = float(a)
        except ValueError:
            raise LayoutError(f"{path}: line {number}: {line!r}: expected user,movie,prediction,actual") from None
    return Predictions(user=user, movie=movie, prediction=pred, actual=actual)


def read_summary_json(path) -> dict:
    """An experiment's "summary.json" as a dict (figures.results, figures.baselines,
    figures.reports, figures.bin_test_training_rmse, ...)."""
    with open(path, encoding="utf-8") as f:
        try:
            return json.load(f)
        except json.JSONDecodeError as e:
            raise LayoutError(f"{path}: not JSON: {e}") from None
