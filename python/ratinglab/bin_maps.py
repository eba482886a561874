"""The bin maps of bin_test, "swapn2.dat" in the dataset folder: three headerless
tables back to back, BINRATING and BINERROR (uint16, NUSERS x NCAT x 5) and
CATERROR (int32, NUSERS x NCAT).

The file carries neither count. As the programs do, NCAT is taken from the start of
"weights.dat" and NUSERS from the header of "userdata1.dat", both beside the file,
unless the counts are given; without "userdata1.dat" NUSERS is what the length leaves.
"""

from __future__ import annotations

import os
from dataclasses import dataclass

import numpy as np

from ._layout import Layout, LayoutError, Table, file_length, named, read_header, read_layout
from .category_models import WEIGHTS
from .prepared_inputs import USERDATA

SWAPN2 = Layout(
    header=(),
    tables=(Table("BINRATING", "<u2", lambda c: (c["NUSERS"], c["NCAT"], 5)),
            Table("BINERROR", "<u2", lambda c: (c["NUSERS"], c["NCAT"], 5)),
            Table("CATERROR", "<i4", lambda c: (c["NUSERS"], c["NCAT"]))),
    writer="bin_test", decides=named("NUSERS", "NCAT"))


@dataclass(frozen=True)
class BinMaps:
    NUSERS: int
    NCAT: int
    BINRATING: np.ndarray  # uint16 (NUSERS, NCAT, 5): rating 1..5 of each bin, 0 = not usable
    BINERROR: np.ndarray   # uint16 (NUSERS, NCAT, 5): scaled bin error, 65535 = no data
    CATERROR: np.ndarray   # int32 (NUSERS, NCAT): scaled category error, -1 = not usable


def _header_count(path, layout: Layout, field: str) -> int:
    return read_header(path, layout, file_length(path, layout.writer))[field]


def read_bin_maps(path, ncat: int | None = None, users: int | None = None) -> BinMaps:
    """"swapn2.dat"; the counts not given come from the files beside it."""
    folder = os.path.dirname(os.path.abspath(path))
    if ncat is None:
        ncat = _header_count(os.path.join(folder, "weights.dat"), WEIGHTS, "NCAT")
    if users is None:
        userdata = os.path.join(folder, "userdata1.dat")
        if os.path.exists(userdata):
            users = _header_count(userdata, USERDATA, "NUSERS")
        else:
            length = file_length(path, SWAPN2.writer)
            users = length // (24 * ncat) if ncat > 0 else 0
            if ncat > 0 and length % (24 * ncat):
                raise LayoutError(f"{path}: length {length} fits no user count for {ncat} categories "
                                  f"(users x {24 * ncat} bytes)")
    t = read_layout(path, SWAPN2, {"NCAT": ncat, "NUSERS": users})
    return BinMaps(NUSERS=users, NCAT=ncat, BINRATING=t["BINRATING"], BINERROR=t["BINERROR"],
                   CATERROR=t["CATERROR"])
