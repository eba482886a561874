"""An experiment folder of run_experiment, and what can be drawn from it.

    EXP/download/                raw dataset (qualifying.txt, qualifying_answers.txt, ...)
    EXP/work/                    results.txt, probe.dat, predictdata.dat, data/
    EXP/drive_c/ratinglab/dataset/   prepared inputs and model files
    EXP/reports/errreport/, EXP/reports/errreport_b/   error report tables
    EXP/logs/                    each step's console text
    EXP/summary.txt, EXP/summary.json, EXP/predictions.csv

predictions() and figures() read predictions.csv and summary.json when the
experiment has them, and otherwise derive the same values from results.txt, the
qualifying text, the answers and "userdata1.dat".
"""

from __future__ import annotations

import glob
import os
from dataclasses import dataclass

import numpy as np

from ._layout import LayoutError
from .prepared_inputs import read_userdata
from .query_list import read_answers, read_qualifying
from .reports import Predictions, read_error_by_rating, read_predictions_csv, read_results, read_summary_json

REPORTS = {"errreport": "weights", "errreport_b": "weightsb"}


@dataclass(frozen=True)
class Experiment:
    root: str

    def path(self, *parts: str) -> str:
        return os.path.join(self.root, *parts)

    @property
    def work(self) -> str:
        return self.path("work")

    @property
    def dataset(self) -> str:
        return self.path("drive_c", "ratinglab", "dataset")

    @property
    def answers(self) -> str:
        return self.path("download", "qualifying_answers.txt")

    def report(self, program: str, table: str) -> str:
        return self.path("reports", program, table)


def open_experiment(root) -> Experiment:
    """The experiment folder, refused when it does not hold a finished run."""
    exp = Experiment(os.path.abspath(root))
    if not os.path.isdir(exp.work) or not os.path.isdir(exp.path("reports")):
        raise LayoutError(f"{root}: not an experiment folder of run_experiment (no work/ and reports/)")
    return exp


def predictions(exp: Experiment) -> tuple[Predictions, str]:
    """Every prediction with its user, movie and true rating (nan when unknown), and
    where they came from."""
    csv = exp.path("predictions.csv")
    if os.path.exists(csv):
        return read_predictions_csv(csv), "predictions.csv"
    results = read_results(os.path.join(exp.work, "results.txt"))
    qual_path = exp.path("download", "qualifying.txt")
    if not os.path.exists(qual_path):
        qual_path = os.path.join(exp.dataset, "qualifying.txt")
    qual = read_qualifying(qual_path)
    if qual.Q != results.Q or not np.array_equal(qual.QMOVIE[:qual.M], results.QMOVIE):
        raise LayoutError(f"{qual_path}: its {qual.M} movies and {qual.Q} queries are not those of results.txt "
                          f"({results.M} movies, {results.Q} predictions)")
    actual = np.full(results.Q, np.nan)
    source = "results.txt and qualifying.txt"
    if os.path.exists(exp.answers):
        ans = read_answers(exp.answers)
        if not (np.array_equal(ans.user, qual.QUSER) and np.array_equal(ans.movie, results.movies())):
            raise LayoutError(f"{exp.answers}: its queries are not those of {qual_path}")
        actual = ans.star.astype(np.float64)
        source += " and qualifying_answers.txt"
    pred = Predictions(user=qual.QUSER, movie=results.movies().astype(np.int32),
                       prediction=results.QPRED, actual=actual)
    return pred, source


def _errors(pred: np.ndarray, actual: np.ndarray) -> dict:
    d = pred - actual
    return {"rmse": float(np.sqrt(np.mean(d * d))), "mae": float(np.mean(np.abs(d)))}


def _baselines(exp: Experiment, p: Predictions) -> dict:
    """Every prediction the global mean of the training ratings; every prediction the
    movie's mean (the global mean for a movie without training ratings)."""
    ud = read_userdata(os.path.join(exp.dataset, "userdata1.dat"))
    stars = ud.USTARS.astype(np.float64)
    global_mean = float(stars.mean())
    count = np.bincount(ud.UMOVIE, minlength=ud.NMOVIES + 1)
    total = np.bincount(ud.UMOVIE, weights=stars, minlength=ud.NMOVIES + 1)
    means = np.where(count > 0, total / np.maximum(count, 1), global_mean)
    known = p.known()
    actual = p.actual[known]
    return {"global_mean": _errors(np.full(actual.shape, global_mean), actual),
            "movie_mean": _errors(means[p.movie[known]], actual)}


def _bin_test_rmse(exp: Experiment):
    """The first figure of bin_test's last console line, when its log is there."""
    for log in sorted(glob.glob(exp.path("logs", "*_bin_test.log"))):
        with open(log, "rb") as f:
            lines = [line.split() for line in f.read().splitlines() if line.strip()]
        try:
            return float(lines[-1][0]) if lines and len(lines[-1]) == 3 else None
        except ValueError:
            return None
    return None


def _derived_figures(exp: Experiment, p: Predictions) -> dict:
    known = p.known()
    figures: dict = {"results": None, "baselines": None, "reports": {}}
    if known.any():
        figures["results"] = dict(_errors(p.prediction[known], p.actual[known]), count=int(known.sum()))
        if os.path.exists(os.path.join(exp.dataset, "userdata1.dat")):
            figures["baselines"] = _baselines(exp, p)
    for program, model in REPORTS.items():
        table = exp.report(program, "errorbyrating.txt")
        if os.path.exists(table):
            t = read_error_by_rating(table)
            figures["reports"][program] = {"model": model, "probe_rmse": t.rmse(),
                                           "probe_count": int(t.RATE_N.sum())}
    figures["bin_test_training_rmse"] = _bin_test_rmse(exp)
    return figures


def figures(exp: Experiment, p: Predictions) -> tuple[dict, str]:
    """The experiment's figures in the form of summary.json's "figures", and where
    they came from."""
    path = exp.path("summary.json")
    if os.path.exists(path):
        summary = read_summary_json(path)
        if isinstance(summary.get("figures"), dict):
            return summary["figures"], "summary.json"
    return _derived_figures(exp, p), "results.txt, the answers, userdata1.dat and the reports"
