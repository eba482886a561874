"""The category builder's files in the dataset folder: the model files "weights.dat"
(catbuild_3..7) and "weightsb.dat" (catbuild_1, catbuild_2), and the member files
"catbinweights1.dat" and "catbinweights2.dat".

The model files begin with NCAT; neither carries NMOVIES or NUSERS. NMOVIES is 17770
unless given (the header of "userdata1.dat" has it); NUSERS is the given count (the
header of "userdata1.dat") or, when not given, what the file's length leaves for it.
The member files carry no count at all: NCAT is given (32 unless said otherwise) and
NSLOT is given or taken from the length.

Two-dimensional tables have the shapes of the layouts, rows first and numpy indices
from 0: BINSCORE[c - 1, m - 1] is the bin of movie m in category c.
"""

from __future__ import annotations

from dataclasses import dataclass

import numpy as np

from ._layout import FULL_MOVIES, Layout, LayoutError, Table, file_length, named, read_header, read_layout

WEIGHTS = Layout(
    header=("NCAT",),
    tables=(Table("BINSCORE", "u1", lambda c: (c["NCAT"], c["NMOVIES"])),
            Table("USERSCORE", "<i4", lambda c: (c["NUSERS"], c["NCAT"]))),
    writer="catbuild_3 .. catbuild_7", decides=named("NCAT"))

WEIGHTSB = Layout(
    header=("NCAT",),
    tables=(Table("UBIN", "<u2", lambda c: (c["NUSERS"], c["NCAT"])),
            Table("MOVBIN", "<u2", lambda c: (c["NCAT"], c["NMOVIES"])),
            Table("USERSCORE", "<i4", lambda c: (c["NUSERS"], c["NCAT"])),
            Table("MOVSPREAD", "<u2", lambda c: (c["NCAT"], c["NMOVIES"]))),
    writer="catbuild_1 or catbuild_2", decides=named("NCAT"))

MEMBERS = Layout(header=(), tables=(Table("MEMBERS", "<i4", lambda c: (c["NCAT"], c["NSLOT"])),),
                 writer="the category builder", decides=named("NCAT", "NSLOT"))


@dataclass(frozen=True)
class Weights:
    NCAT: int
    NMOVIES: int
    NUSERS: int
    BINSCORE: np.ndarray   # uint8 (NCAT, NMOVIES): 0 = not scored, 1..5 = bin
    USERSCORE: np.ndarray  # int32 (NUSERS, NCAT): ranked scores, -1 = no data


@dataclass(frozen=True)
class WeightsB:
    NCAT: int
    NMOVIES: int
    NUSERS: int
    UBIN: np.ndarray       # uint16 (NUSERS, NCAT)
    MOVBIN: np.ndarray     # uint16 (NCAT, NMOVIES)
    USERSCORE: np.ndarray  # int32 (NUSERS, NCAT), not ranked, -1 = no data
    MOVSPREAD: np.ndarray  # uint16 (NCAT, NMOVIES), 65535 = none


@dataclass(frozen=True)
class Members:
    NCAT: int
    NSLOT: int
    MEMBERS: np.ndarray  # int32 (NCAT, NSLOT): short user indices, 0 = empty slot


def _users_left(path, layout: Layout, name: str, movies: int, per_user_bytes: int) -> int:
    """NUSERS as the file's length leaves it after the header and the movie tables:
    at least one whole user row, or none at all when NCAT is 0."""
    length = file_length(path, layout.writer)
    ncat = read_header(path, layout, length)["NCAT"]
    if ncat < 0:
        return 0  # refused as no count by the layout check
    rest = length - layout.size({"NCAT": ncat, "NMOVIES": movies, "NUSERS": 0})
    row = per_user_bytes * ncat
    if ncat == 0 and rest == 0:
        return 0
    if ncat == 0 or rest < row or rest % row:
        raise LayoutError(f"{path}: its {length} bytes fit the {name} layout with NCAT {ncat} for no user count")
    return rest // row


def _read_model(path, layout: Layout, name: str, per_user_bytes: int, movies: int, users: int | None) -> dict:
    if users is None:
        users = _users_left(path, layout, name, movies, per_user_bytes)
    return read_layout(path, layout, {"NMOVIES": movies, "NUSERS": users})


def read_weights(path, movies: int = FULL_MOVIES, users: int | None = None) -> Weights:
    """"weights.dat": NCAT, BINSCORE, USERSCORE."""
    t = _read_model(path, WEIGHTS, "weights.dat", 4, movies, users)
    return Weights(**{k: t[k] for k in ("NCAT", "NMOVIES", "NUSERS", "BINSCORE", "USERSCORE")})


def read_weightsb(path, movies: int = FULL_MOVIES, users: int | None = None) -> WeightsB:
    """"weightsb.dat": NCAT, UBIN, MOVBIN, USERSCORE, MOVSPREAD."""
    t = _read_model(path, WEIGHTSB, "weightsb.dat", 6, movies, users)
    return WeightsB(**{k: t[k] for k in ("NCAT", "NMOVIES", "NUSERS", "UBIN", "MOVBIN", "USERSCORE",
                                          "MOVSPREAD")})


def read_members(path, ncat: int = 32, nslot: int | None = None) -> Members:
    """A member file: MEMBERS, NCAT rows of NSLOT user numbers."""
    if nslot is None:
        length = file_length(path, MEMBERS.writer)
        nslot = length // (4 * ncat) if ncat > 0 else 0
    t = read_layout(path, MEMBERS, {"NCAT": ncat, "NSLOT": nslot})
    return Members(NCAT=ncat, NSLOT=nslot, MEMBERS=t["MEMBERS"])
