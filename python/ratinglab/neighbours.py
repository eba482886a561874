"""The neighbour files of movie_rmse in "data/": for each of the 533 most-rated movies
(the primaries) the kept candidates, lowest root mean square star difference first.

"rmseStart.dat" (534 int32) gives the groups: primary i owns entries
rmseStart[i]:rmseStart[i + 1] of "rmse.dat" (single) and "rmseMovies.dat" (uint16,
size positions 0..1776 of the candidates); T = rmseStart[533] is their length.
"rmseMoviesPrimary.dat" (533 uint16) holds the movie index of each primary.
"""

from __future__ import annotations

import os
from dataclasses import dataclass

import numpy as np

from ._layout import Layout, read_layout, single_table

WRITER = "movie_rmse"
PRIMARIES = 533


def _one(name, dtype, field, count) -> Layout:
    return single_table(name, dtype, WRITER, field, count)


LAYOUTS = {
    "rmseStart": _one("rmseStart", "<i4", "PRIMARIES", lambda c: c["PRIMARIES"] + 1),
    "rmseMoviesPrimary": _one("rmseMoviesPrimary", "<u2", "PRIMARIES", lambda c: c["PRIMARIES"]),
    "rmse": _one("rmse", "<f4", "T", lambda c: c["T"]),
    "rmseMovies": _one("rmseMovies", "<u2", "T", lambda c: c["T"]),
}


@dataclass(frozen=True)
class Neighbours:
    T: int
    rmse: np.ndarray               # float32 [0..T-1], ascending within each group
    rmseMovies: np.ndarray         # uint16 [0..T-1], size position of each neighbour
    rmseMoviesPrimary: np.ndarray  # uint16 [0..532], movie index of each primary
    rmseStart: np.ndarray          # int32 [0..533]

    def group(self, i: int) -> tuple[np.ndarray, np.ndarray]:
        """Values and size positions of the neighbours of primary i."""
        s = slice(int(self.rmseStart[i]), int(self.rmseStart[i + 1]))
        return self.rmse[s], self.rmseMovies[s]


def read_neighbours(data_dir) -> Neighbours:
    """The four neighbour files of the folder "data/"."""
    counts = {"PRIMARIES": PRIMARIES}
    path = lambda name: os.path.join(data_dir, name + ".dat")  # noqa: E731
    start = read_layout(path("rmseStart"), LAYOUTS["rmseStart"], counts)["rmseStart"]
    counts["T"] = int(start[PRIMARIES])
    tables = {name: read_layout(path(name), LAYOUTS[name], counts)[name]
              for name in ("rmse", "rmseMovies", "rmseMoviesPrimary")}
    return Neighbours(T=counts["T"], rmseStart=start, **tables)
