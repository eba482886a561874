"""The packed training files of pack_training in "data/": the movie-major view
(moviestarts, userids, ratingmovie), the user-major view (userstarts, movieids,
ratinguser), the user id map (longuserids) and the rating dates (sdates).

The files are headerless. N, the number of ratings, is the length of
"ratingmovie.dat" (one byte per rating); the start tables have the fixed sizes of
the full dataset (17771 and 480190 elements), "longuserids.dat" one entry per raw
user id 1..2649429 (entry r - 1 for raw id r, -1 where r never occurs).

Indices are those of the files: movie index = movie number - 1, dense user ids
0..; the block of movie m is userids[moviestarts[m]:moviestarts[m + 1]].
"""

from __future__ import annotations

import os
from dataclasses import dataclass

import numpy as np

from ._layout import FULL_MOVIES, FULL_USERS, MAX_RAW_USER, Layout, count_by_length, read_layout, single_table

WRITER = "pack_training"


def _view(name, dtype, field, count) -> Layout:
    return single_table(name, dtype, WRITER, field, count)


# Each file: element type, the count named in a length error, and the element count.
LAYOUTS = {
    "moviestarts": _view("moviestarts", "<i4", "NMOVIES", lambda c: c["NMOVIES"] + 1),
    "userids": _view("userids", "<i4", "N", lambda c: c["N"]),
    "ratingmovie": _view("ratingmovie", "u1", "N", lambda c: c["N"]),
    "userstarts": _view("userstarts", "<i4", "NUSERS", lambda c: c["NUSERS"] + 1),
    "movieids": _view("movieids", "<u2", "N", lambda c: c["N"]),
    "ratinguser": _view("ratinguser", "u1", "N", lambda c: c["N"]),
    "longuserids": _view("longuserids", "<i4", "MAX_RAW_USER", lambda c: c["MAX_RAW_USER"]),
    "sdates": _view("sdates", "<i2", "N", lambda c: c["N"]),
}


@dataclass(frozen=True)
class PackedViews:
    N: int
    moviestarts: np.ndarray  # int32 [0..17770]
    userids: np.ndarray      # int32 [0..N-1], dense user id of each movie-major entry
    ratingmovie: np.ndarray  # uint8 [0..N-1], its star value
    userstarts: np.ndarray   # int32 [0..480189]
    movieids: np.ndarray     # uint16 [0..N-1], movie index of each user-major entry
    ratinguser: np.ndarray   # uint8 [0..N-1], its star value
    longuserids: np.ndarray  # int32 [0..2649428], dense id of raw id r at r - 1
    sdates: np.ndarray       # int16 [0..N-1], day number (low 16 bits) of each rating

    def movie_block(self, m: int) -> tuple[np.ndarray, np.ndarray]:
        """Raters (dense ids, ascending) and their stars of movie index m."""
        s = slice(int(self.moviestarts[m]), int(self.moviestarts[m + 1]))
        return self.userids[s], self.ratingmovie[s]

    def user_block(self, u: int) -> tuple[np.ndarray, np.ndarray]:
        """Movie indices (ascending) and stars of dense user u."""
        s = slice(int(self.userstarts[u]), int(self.userstarts[u + 1]))
        return self.movieids[s], self.ratinguser[s]


def ratings_count(data_dir) -> int:
    """N: the length of "ratingmovie.dat"."""
    return count_by_length(os.path.join(data_dir, "ratingmovie.dat"), WRITER, "N", 1)


def read_view(data_dir, name: str, N: int | None = None) -> np.ndarray:
    """One packed table, e.g. read_view("EXP/work/data", "userids")."""
    counts = {"N": ratings_count(data_dir) if N is None else N,
              "NMOVIES": FULL_MOVIES, "NUSERS": FULL_USERS, "MAX_RAW_USER": MAX_RAW_USER}
    return read_layout(os.path.join(data_dir, name + ".dat"), LAYOUTS[name], counts)[name]


def read_packed_views(data_dir) -> PackedViews:
    """All eight packed tables of the folder "data/"."""
    N = ratings_count(data_dir)
    return PackedViews(N=N, **{name: read_view(data_dir, name, N) for name in LAYOUTS})
