"""python3 -m ratinglab.plot EXP

Draws the figures of a finished experiment folder EXP (made by run_experiment) as PNG
images into EXP/plots/, with EXP/plots/index.html showing them:

  rmse_by_rating.png          probe RMSE by predicted rating, per error report
  rmse_by_user_size.png       probe RMSE by user size on logarithmic size bins, with counts
  prediction_vs_actual.png    the 5 x 5 table of rounded prediction against true rating
  model_vs_baselines.png      the model's RMSE beside the baselines and the probe figures
  prediction_distribution.png the predictions' distribution beside the answers'

A figure whose data the experiment does not hold is skipped with one line on stderr
saying why. Each written file is named on stdout. Exit status: 0 done, 2 an input is
missing or broken (or matplotlib is not installed), 3 a file could not be written.
"""

from __future__ import annotations

import html
import os
import sys
from dataclasses import dataclass
from functools import cached_property
from typing import Callable

import numpy as np

from ._layout import LayoutError
from .experiment import REPORTS, Experiment, figures, open_experiment, predictions
from .reports import read_error_by_rating, read_error_by_size

PROG = "ratinglab.plot"
STARS = np.arange(1, 6)
COLOURS = {"errreport": "#c0504d", "errreport_b": "#4f81bd", "model": "#4f81bd",
           "answers": "#9bbb59", "baseline": "#a5a5a5", "probe": "#8064a2", "training": "#f79646"}


class Skip(Exception):
    """A figure the experiment has no data for; the message says why."""


@dataclass
class Context:
    exp: Experiment

    @cached_property
    def predictions(self):
        return predictions(self.exp)

    @cached_property
    def figures(self):
        return figures(self.exp, self.predictions[0])

    def known(self):
        """Predictions and true ratings of the queries whose rating is known."""
        p, _ = self.predictions
        k = p.known()
        if not k.any():
            raise Skip(f"no true ratings of the qualifying queries ({self.exp.answers} is missing)")
        return p.prediction[k], p.actual[k]

    def reports(self, table: str, reader):
        """Each error report's table that the experiment holds, by program."""
        found = {prog: reader(self.exp.report(prog, table)) for prog in REPORTS
                 if os.path.exists(self.exp.report(prog, table))}
        if not found:
            raise Skip(f"no {table} under {self.exp.path('reports')}")
        return found


def new_figure(width=7.0, height=4.5, rows=1, height_ratios=None):
    from matplotlib.figure import Figure
    fig = Figure(figsize=(width, height), dpi=100, layout="constrained")
    axes = fig.subplots(rows, 1, sharex=rows > 1, gridspec_kw={"height_ratios": height_ratios} if rows > 1 else None)
    return fig, axes


def pooled(bins: np.ndarray, n: np.ndarray, sq: np.ndarray, size: int) -> tuple[np.ndarray, np.ndarray]:
    """Entries and RMSE of each bin, from the counts and sums of squares of its cells
    (RMSE nan where a bin has no entry)."""
    count = np.bincount(bins, weights=n, minlength=size)
    total = np.bincount(bins, weights=sq, minlength=size)
    with np.errstate(invalid="ignore", divide="ignore"):
        return count, np.sqrt(total / count)


def label_rmse_panels(top, bottom, title: str, xlabel: str) -> None:
    top.set_ylabel("probe RMSE (stars)")
    top.set_title(title)
    top.legend(fontsize=8)
    top.grid(alpha=0.3)
    bottom.set_ylabel("probe entries")
    bottom.set_xlabel(xlabel)
    bottom.set_yscale("log")


def rmse_by_rating(ctx: Context):
    tables = ctx.reports("errorbyrating.txt", read_error_by_rating)
    fig, (top, bottom) = new_figure(rows=2, height_ratios=[3, 2])
    width = 0.08 / len(tables)
    for i, (prog, t) in enumerate(tables.items()):
        # Tenths of a star: the hundredths of the table are too thin to show an error.
        n, rmse = pooled(t.K // 10, t.RATE_N, t.RATE_SQ, 51)
        used = n > 0
        x = np.arange(len(n))[used] / 10
        top.plot(x, rmse[used], "o", ms=5, color=COLOURS[prog], label=f"{prog} ({REPORTS[prog]}.dat)")
        bottom.bar(x + (i - (len(tables) - 1) / 2) * width, n[used], width, color=COLOURS[prog], alpha=0.8)
    label_rmse_panels(top, bottom, "Probe RMSE by predicted rating (tenths of a star)", "predicted rating")
    bottom.set_ylim(bottom=0.5)
    return fig


def size_bins(sizes: np.ndarray) -> np.ndarray:
    """The bin of each size class on powers of two: 1, 2-3, 4-7, ..."""
    return np.floor(np.log2(np.maximum(sizes, 1))).astype(int)


def size_label(k: int) -> str:
    return "1" if k == 0 else f"{1 << k}-{(2 << k) - 1}"


def rmse_by_user_size(ctx: Context):
    tables = ctx.reports("errorbysize.txt", read_error_by_size)
    bins = {prog: size_bins(t.S) for prog, t in tables.items()}
    every = np.concatenate(list(bins.values()))
    if len(every) == 0:
        raise Skip("the errorbysize.txt tables hold no scored probe entry")
    first, last = int(every.min()), int(every.max())
    x = np.arange(first, last + 1)
    fig, (top, bottom) = new_figure(rows=2, height_ratios=[3, 2])
    width = 0.8 / len(tables)
    for i, (prog, t) in enumerate(tables.items()):
        n, rmse = (a[first:] for a in pooled(bins[prog], t.SIZE_N, t.SIZE_SQ, last + 1))
        used = n > 0
        top.plot(x[used], rmse[used], "o-", ms=4, color=COLOURS[prog], label=f"{prog} ({REPORTS[prog]}.dat)")
        bars = bottom.bar(x + (i - (len(tables) - 1) / 2) * width, n, width, color=COLOURS[prog], alpha=0.8)
        bottom.bar_label(bars, labels=[f"{int(v)}" if v else "" for v in n], fontsize=6, rotation=90, padding=2)
    label_rmse_panels(top, bottom, "Probe RMSE by user size",
                      "user size (training ratings of the user), bins that double")
    bottom.set_ylim(0.5, bottom.get_ylim()[1] * 8)
    bottom.set_xticks(x, [size_label(k) for k in x], rotation=45, fontsize=8)
    return fig


def rounded(values: np.ndarray) -> np.ndarray:
    """Whole stars 1..5, halves to even as the error reports round."""
    return np.clip(np.rint(values), 1, 5).astype(int)


def prediction_vs_actual(ctx: Context):
    pred, actual = ctx.known()
    table = np.zeros((5, 5), dtype=np.int64)
    np.add.at(table, (rounded(pred) - 1, rounded(actual) - 1), 1)
    share = table / np.maximum(table.sum(axis=1, keepdims=True), 1)
    fig, ax = new_figure(width=5.6, height=5.0)
    image = ax.imshow(share, cmap="Blues", vmin=0, vmax=1, origin="lower")
    for p in range(5):
        for a in range(5):
            ax.text(a, p, str(table[p, a]), ha="center", va="center", fontsize=9,
                    color="white" if share[p, a] > 0.6 else "black")
    ax.set_xticks(range(5), [str(s) for s in STARS])
    ax.set_yticks(range(5), [str(s) for s in STARS])
    ax.set_xlabel("true rating")
    ax.set_ylabel("rounded prediction")
    ax.set_title(f"Prediction against true rating ({len(pred)} queries)")
    fig.colorbar(image, ax=ax, label="share of the prediction's row")
    return fig


def baseline_bars(figs: dict) -> list:
    """(label, rmse, colour) of every figure the experiment has."""
    bars = []
    results, baselines = figs.get("results"), figs.get("baselines") or {}
    if results:
        bars.append(("model\n(qualifying)", results["rmse"], COLOURS["model"]))
    for key, label in (("global_mean", "global mean"), ("movie_mean", "movie means")):
        if baselines.get(key):
            bars.append((f"{label}\n(qualifying)", baselines[key]["rmse"], COLOURS["baseline"]))
    for prog, rep in sorted((figs.get("reports") or {}).items()):
        if rep and rep.get("probe_rmse") is not None:
            bars.append((f"{prog}\n{rep.get('model', '')} (probe)", rep["probe_rmse"], COLOURS["probe"]))
    if figs.get("bin_test_training_rmse") is not None:
        bars.append(("bin_test\n(training)", figs["bin_test_training_rmse"], COLOURS["training"]))
    return [b for b in bars if b[1] is not None and np.isfinite(b[1])]


def model_vs_baselines(ctx: Context):
    figs, source = ctx.figures
    bars = baseline_bars(figs)
    if not bars:
        raise Skip(f"no RMSE figures in {source}")
    fig, ax = new_figure(width=7.5, height=4.5)
    x = np.arange(len(bars))
    drawn = ax.bar(x, [b[1] for b in bars], color=[b[2] for b in bars])
    ax.bar_label(drawn, fmt="%.4f", fontsize=8, padding=2)
    ax.set_xticks(x, [b[0] for b in bars], fontsize=8)
    ax.set_ylabel("RMSE (stars)")
    ax.set_ylim(0, max(b[1] for b in bars) * 1.15)
    ax.set_title("The model against the baselines")
    return fig


def prediction_distribution(ctx: Context):
    p, _ = ctx.predictions
    if len(p.prediction) == 0:
        raise Skip("results.txt holds no predictions")
    series = [("predictions", rounded(p.prediction), COLOURS["model"])]
    if p.known().any():
        series.append(("true ratings", rounded(p.actual[p.known()]), COLOURS["answers"]))
    fig, ax = new_figure()
    width = 0.8 / len(series)
    for i, (label, values, colour) in enumerate(series):
        counts = np.bincount(values, minlength=6)[1:]
        bars = ax.bar(STARS + (i - (len(series) - 1) / 2) * width, 100 * counts / counts.sum(), width,
                      color=colour, label=f"{label} ({counts.sum()})")
        ax.bar_label(bars, labels=[str(c) for c in counts], fontsize=7, padding=2)
    ax.set_xticks(STARS)
    ax.set_xlabel("rating (predictions rounded to whole stars)")
    ax.set_ylabel("share of the qualifying queries (%)")
    title = "Predictions beside the true ratings" if len(series) > 1 else "Predictions (true ratings unknown)"
    ax.set_title(title)
    ax.legend(fontsize=8)
    return fig


@dataclass(frozen=True)
class Plot:
    file: str
    title: str
    caption: str
    draw: Callable[[Context], object]


PLOTS = [
    Plot("rmse_by_rating.png", "RMSE by predicted rating",
         "Probe RMSE of each error report for each predicted rating (errorbyrating.txt), "
         "with the number of probe entries below.", rmse_by_rating),
    Plot("rmse_by_user_size.png", "RMSE by user size",
         "Probe RMSE by the user's number of training ratings, on size bins that double "
         "(errorbysize.txt), with the number of probe entries of each bin.", rmse_by_user_size),
    Plot("prediction_vs_actual.png", "Rounded prediction against true rating",
         "Qualifying queries with a known rating: rows are the prediction rounded to whole "
         "stars, columns the true rating; colour is the share of the row.", prediction_vs_actual),
    Plot("model_vs_baselines.png", "The model against the baselines",
         "RMSE of results.txt beside every prediction the global mean and every prediction "
         "the movie's mean (same queries), the probe RMSE of each error report and the "
         "training RMSE of bin_test.", model_vs_baselines),
    Plot("prediction_distribution.png", "Distribution of predictions and answers",
         "Share of each whole-star value among the predictions and among the true ratings.",
         prediction_distribution),
]


def save_png(fig, path: str) -> None:
    """Written under a temporary name and renamed, with no varying metadata."""
    tmp = f"{path}.tmp{os.getpid()}"
    try:
        fig.savefig(tmp, format="png", metadata={"Software": None})
        os.replace(tmp, path)
    finally:
        if os.path.exists(tmp):
            os.remove(tmp)


def index_html(exp: Experiment, drawn: list, skipped: list, sources: dict) -> str:
    esc = html.escape
    parts = ["<!DOCTYPE html>", '<html lang="en"><head><meta charset="utf-8">',
             f"<title>ratinglab experiment {esc(os.path.basename(exp.root))}</title>",
             "<style>body{font-family:sans-serif;max-width:60em;margin:2em auto}"
             "img{max-width:100%;border:1px solid #ddd}</style></head><body>",
             f"<h1>Experiment {esc(exp.root)}</h1>"]
    parts += [f"<p>Data: {esc(k)} from {esc(v)}.</p>" for k, v in sources.items()]
    for plot in drawn:
        parts += [f"<h2>{esc(plot.title)}</h2>", f'<img src="{esc(plot.file)}" alt="{esc(plot.title)}">',
                  f"<p>{esc(plot.caption)}</p>"]
    if skipped:
        parts.append("<h2>Not drawn</h2><ul>")
        parts += [f"<li>{esc(plot.title)}: {esc(why)}</li>" for plot, why in skipped]
        parts.append("</ul>")
    parts.append("</body></html>")
    return "\n".join(parts) + "\n"


def write_plots(root) -> tuple[list, list]:
    """Draws every figure of the experiment into EXP/plots/; returns the plots drawn
    and the (plot, reason) of those skipped."""
    exp = open_experiment(root)
    ctx = Context(exp)
    out = exp.path("plots")
    os.makedirs(out, exist_ok=True)
    drawn, skipped = [], []
    for plot in PLOTS:
        try:
            fig = plot.draw(ctx)
        except Skip as why:
            skipped.append((plot, str(why)))
            continue
        save_png(fig, os.path.join(out, plot.file))
        drawn.append(plot)
    sources = {}
    if "predictions" in ctx.__dict__:
        sources["predictions"] = ctx.predictions[1]
    if "figures" in ctx.__dict__:
        sources["RMSE figures"] = ctx.figures[1]
    with open(os.path.join(out, "index.html"), "w", encoding="utf-8") as f:
        f.write(index_html(exp, drawn, skipped, sources))
    return drawn, skipped


def main(argv: list[str]) -> int:
    if len(argv) == 1 and argv[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 0
    if len(argv) != 1 or argv[0].startswith("-"):
        print(f"{PROG}: usage: python3 -m ratinglab.plot EXP", file=sys.stderr)
        return 2
    try:
        import matplotlib
        matplotlib.use("Agg")
    except ImportError:
        print(f"{PROG}: matplotlib is not installed (Debian: python3-matplotlib)", file=sys.stderr)
        return 2
    try:
        drawn, skipped = write_plots(argv[0])
    except (LayoutError, FileNotFoundError) as e:
        print(f"{PROG}: {e}", file=sys.stderr)
        return 2
    except OSError as e:
        print(f"{PROG}: cannot write the plots: {e}", file=sys.stderr)
        return 3
    out = os.path.join(argv[0], "plots")
    for plot in drawn:
        print(os.path.join(out, plot.file))
    print(os.path.join(out, "index.html"))
    for plot, why in skipped:
        print(f"{PROG}: skipped {plot.file}: {why}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
