"""python -m ratinglab.plot EXP on a small chain: every figure is a valid, non-empty
PNG named by index.html, from the experiment's own files or from summary.json and
predictions.csv when they are there; a figure without data is skipped with a reason."""

import json
import os
import shutil
import struct
import subprocess
import sys
import unittest
import zlib

from chain import SOURCE, experiment, scratch
from ratinglab import experiment as exp_mod

PLOTS = ["rmse_by_rating.png", "rmse_by_user_size.png", "prediction_vs_actual.png",
         "model_vs_baselines.png", "prediction_distribution.png"]

# What the plot command reads of an experiment.
READS = ["work/results.txt", "download/qualifying.txt", "download/qualifying_answers.txt",
         "drive_c/ratinglab/dataset/userdata1.dat", "reports", "logs"]


def plot(exp: str) -> subprocess.CompletedProcess:
    env = dict(os.environ, PYTHONPATH=os.path.join(SOURCE, "python"), PYTHONDONTWRITEBYTECODE="1")
    return subprocess.run([sys.executable, "-m", "ratinglab.plot", exp], env=env, capture_output=True, text=True)


def light_copy(exp: str, leave_out=()) -> str:
    out = os.path.join(scratch(), "exp")
    for part in READS:
        if part in leave_out:
            continue
        source, target = os.path.join(exp, part), os.path.join(out, part)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        (shutil.copytree if os.path.isdir(source) else shutil.copy)(source, target)
    return out


def read(path: str) -> bytes:
    with open(path, "rb") as f:
        return f.read()


def png_size(path: str) -> tuple:
    """Width and height of a PNG whose signature, IHDR and IEND are sound."""
    data = read(path)
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: no PNG signature"
    length, kind = struct.unpack(">I4s", data[8:16])
    assert kind == b"IHDR" and length == 13, f"{path}: no IHDR first"
    assert struct.unpack(">I", data[29:33])[0] == zlib.crc32(data[12:29]), f"{path}: IHDR CRC"
    assert data[-12:] == b"\0\0\0\0IEND\xaeB`\x82", f"{path}: no IEND last"
    return struct.unpack(">II", data[16:24])


class PlotCommand(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.exp = experiment()

    def check_drawn(self, exp: str, run, names) -> str:
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(exp, "plots", "index.html"), encoding="utf-8") as f:
            index = f.read()
        for name in names:
            path = os.path.join(exp, "plots", name)
            width, height = png_size(path)
            self.assertGreater(width * height, 10000, name)
            self.assertIn(f'<img src="{name}"', index)
            self.assertIn(path, run.stdout.splitlines())
        return index

    def test_every_figure_from_the_experiment_alone(self):
        exp = light_copy(self.exp)
        index = self.check_drawn(exp, plot(exp), PLOTS)
        self.assertIn("predictions from results.txt and qualifying.txt and qualifying_answers.txt", index)
        first = {name: read(os.path.join(exp, "plots", name)) for name in PLOTS}
        self.check_drawn(exp, plot(exp), PLOTS)
        for name in PLOTS:
            self.assertEqual(read(os.path.join(exp, "plots", name)), first[name], f"{name} differs between runs")

    def test_summary_json_and_predictions_csv_are_used_when_there(self):
        exp = light_copy(self.exp)
        pred, _ = exp_mod.predictions(exp_mod.open_experiment(exp))
        with open(os.path.join(exp, "predictions.csv"), "w") as f:
            f.write("user,movie,prediction,actual\n")
            for i, (u, m, a) in enumerate(zip(pred.user, pred.movie, pred.actual)):
                f.write(f"{u},{m},3.00,{'' if i % 2 else int(a)}\n")
        figures = {"results": {"rmse": 1.1, "mae": 0.9, "count": 10},
                   "baselines": {"global_mean": {"rmse": 1.2, "mae": 1.0}, "movie_mean": {"rmse": 1.3, "mae": 1.0}},
                   "reports": {"errreport": {"model": "weights", "probe_rmse": 2.5, "probe_count": 9},
                               "errreport_b": None},
                   "bin_test_training_rmse": None}
        with open(os.path.join(exp, "summary.json"), "w") as f:
            json.dump({"figures": figures}, f)
        index = self.check_drawn(exp, plot(exp), PLOTS)
        self.assertIn("predictions from predictions.csv", index)
        self.assertIn("RMSE figures from summary.json", index)
        self.assertIn("(" + str(len(pred.user) - len(pred.user) // 2) + " queries)", self.heat_map_title(exp))

    def heat_map_title(self, exp):
        from ratinglab.plot import Context, prediction_vs_actual
        return prediction_vs_actual(Context(exp_mod.open_experiment(exp))).axes[0].get_title()

    def test_without_answers_the_heat_map_is_skipped_with_its_reason(self):
        exp = light_copy(self.exp, leave_out=["download/qualifying_answers.txt"])
        run = plot(exp)
        drawn = [p for p in PLOTS if p != "prediction_vs_actual.png"]
        index = self.check_drawn(exp, run, drawn)
        self.assertIn("ratinglab.plot: skipped prediction_vs_actual.png: no true ratings", run.stderr)
        self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
        self.assertFalse(os.path.exists(os.path.join(exp, "plots", "prediction_vs_actual.png")))
        self.assertIn("<h2>Not drawn</h2>", index)

    def test_a_folder_that_is_no_experiment_is_refused(self):
        run = plot(scratch())
        self.assertEqual(run.returncode, 2)
        self.assertIn("not an experiment folder of run_experiment", run.stderr)
        self.assertEqual(plot("--bad").returncode, 2)


if __name__ == "__main__":
    unittest.main()
