"""The prepared inputs of the category chain, written by prepare_inputs: in the
dataset folder "userdata1.dat", "shortuserids2.dat", "statistics.dat",
"movieend.dat", "movienames.dat", "scores.dat", "userids2.dat"; in the working
folder "probe.dat".

Arrays keep the names of the layouts. numpy indices start at 0: a table whose first
index is 0 (UEND, PEND, USIZE, MEND) is indexed as in the layout, a table from 1
(UMOVIE, USTARS, PMOVIE, PUSER, PSTARS, USTAT, MSTAT, MWORD, SHORTID) one lower, so
SHORTID[r - 1] is the short user index of raw id r.
"""

from __future__ import annotations

from dataclasses import dataclass

import numpy as np

from ._layout import (FULL_MOVIES, FULL_USERS, MAX_RAW_USER, Layout, Table, count_by_length,
                      file_length, length_error, named, read_layout, single_table)

WRITER = "prepare_inputs"

USERDATA = Layout(
    header=("NMOVIES", "NRATINGS", "NUSERS"),
    tables=(Table("UEND", "<i4", lambda c: (c["NUSERS"] + 1,)),
            Table("UMOVIE", "<u2", lambda c: (c["NRATINGS"],)),
            Table("USTARS", "u1", lambda c: (c["NRATINGS"],))),
    writer=WRITER, decides=named("NUSERS", "NRATINGS"))

SHORTIDS = single_table("SHORTID", "<i4", WRITER, "MAX_RAW_USER", lambda c: c["MAX_RAW_USER"])

STATISTICS = Layout(
    header=(),
    tables=(Table("USIZE", "<i4", lambda c: (c["NUSERS"] + 1,)),
            Table("USTAT", "<i4", lambda c: (c["NUSERS"],)),
            Table("MSTAT", "<i4", lambda c: (c["NMOVIES"],))),
    writer=WRITER, decides=named("NUSERS", "NMOVIES"))

MOVIEEND = single_table("MEND", "<i4", WRITER, "NMOVIES", lambda c: c["NMOVIES"] + 1)

PROBE = Layout(
    header=("PROBE_MOVIES", "PROBE_COUNT"),
    tables=(Table("PEND", "<i4", lambda c: (c["PROBE_MOVIES"] + 1,)),
            Table("PMOVIE", "<i4", lambda c: (c["PROBE_MOVIES"] + 1,)),
            Table("PUSER", "<i4", lambda c: (c["PROBE_COUNT"],)),
            Table("PSTARS", "u1", lambda c: (c["PROBE_COUNT"],))),
    writer=WRITER, decides=named("PROBE_MOVIES", "PROBE_COUNT"))


@dataclass(frozen=True)
class UserData:
    NMOVIES: int
    NRATINGS: int
    NUSERS: int
    UEND: np.ndarray    # int32 [0..NUSERS]; user u owns ratings UEND[u-1]+1..UEND[u]
    UMOVIE: np.ndarray  # uint16, movie number 1..NMOVIES of each rating
    USTARS: np.ndarray  # uint8, rating value 1..5 of each rating

    def ratings_of(self, u: int) -> tuple[np.ndarray, np.ndarray]:
        """Movie numbers (ascending) and stars of short user u (1..NUSERS)."""
        s = slice(int(self.UEND[u - 1]), int(self.UEND[u]))
        return self.UMOVIE[s], self.USTARS[s]


@dataclass(frozen=True)
class Statistics:
    USIZE: np.ndarray  # int32 [0..NUSERS], size class of each short user
    USTAT: np.ndarray  # int32, a per-user value
    MSTAT: np.ndarray  # int32, a per-movie value


@dataclass(frozen=True)
class ProbeList:
    PROBE_MOVIES: int
    PROBE_COUNT: int
    PEND: np.ndarray    # int32 [0..A]; group m holds entries PEND[m-1]+1..PEND[m]
    PMOVIE: np.ndarray  # int32, movie number of each group (A + 1 values, the last unused)
    PUSER: np.ndarray   # int32, raw user id of each entry
    PSTARS: np.ndarray  # uint8, actual rating of each entry

    def movies(self) -> np.ndarray:
        """The movie number of every probe entry."""
        sizes = np.diff(self.PEND.astype(np.int64))
        return np.repeat(self.PMOVIE[:self.PROBE_MOVIES], sizes)


@dataclass(frozen=True)
class MovieNames:
    MNAME: list  # bytes of each movie's name, movie 1 first
    MWORD: np.ndarray  # uint16, one value per movie (the year)


def read_userdata(path) -> UserData:
    """"userdata1.dat": the training ratings grouped by short user index."""
    t = read_layout(path, USERDATA)
    return UserData(**{k: t[k] for k in ("NMOVIES", "NRATINGS", "NUSERS", "UEND", "UMOVIE", "USTARS")})


def read_shortids(path) -> np.ndarray:
    """"shortuserids2.dat": SHORTID, the short user index of raw ids 1..2649429
    (0 for a raw id without training ratings)."""
    return read_layout(path, SHORTIDS, {"MAX_RAW_USER": MAX_RAW_USER})["SHORTID"]


def read_statistics(path, users: int = FULL_USERS, movies: int = FULL_MOVIES) -> Statistics:
    """"statistics.dat", sized as the error reports size it (480189 users, 17770
    movies) unless other counts are given."""
    t = read_layout(path, STATISTICS, {"NUSERS": users, "NMOVIES": movies})
    return Statistics(USIZE=t["USIZE"], USTAT=t["USTAT"], MSTAT=t["MSTAT"])


def read_movieend(path) -> np.ndarray:
    """"movieend.dat": MEND [0..17770]."""
    return read_layout(path, MOVIEEND, {"NMOVIES": FULL_MOVIES})["MEND"]


def read_probe(path) -> ProbeList:
    """"probe.dat": the probe ratings grouped by movie."""
    t = read_layout(path, PROBE)
    return ProbeList(**{k: t[k] for k in ("PROBE_MOVIES", "PROBE_COUNT", "PEND", "PMOVIE", "PUSER", "PSTARS")})


def read_movienames(path, movies: int = FULL_MOVIES) -> MovieNames:
    """"movienames.dat": for each movie a uint16 length and that many name bytes,
    then MWORD, one uint16 per movie. The movie count comes from "userdata1.dat"."""
    length = file_length(path, WRITER)
    with open(path, "rb") as f:
        data = f.read()
    names, at = [], 0
    for m in range(1, movies + 1):
        if at + 2 > length:
            raise length_error(path, f"the length of MNAME[{m}]", at + 2, length)
        n = int.from_bytes(data[at:at + 2], "little")
        if at + 2 + n > length:
            raise length_error(path, f"MNAME[{m}] of length {n}", at + 2 + n, length)
        names.append(data[at + 2:at + 2 + n])
        at += 2 + n
    if at + 2 * movies != length:
        raise length_error(path, f"NMOVIES {movies}", at + 2 * movies, length)
    return MovieNames(MNAME=names, MWORD=np.frombuffer(data, "<u2", movies, at))


def _per_rating(path, name: str, dtype: str, ratings: int | None) -> np.ndarray:
    layout = single_table(name, dtype, WRITER, "NRATINGS", lambda c: c["NRATINGS"])
    if ratings is None:
        ratings = count_by_length(path, WRITER, "NRATINGS", np.dtype(dtype).itemsize)
    return read_layout(path, layout, {"NRATINGS": ratings})[name]


def read_scores(path, ratings: int | None = None) -> np.ndarray:
    """"scores.dat": one uint8 per training rating (its star), movie by movie. The
    count is the given NRATINGS, or the file's length."""
    return _per_rating(path, "scores", "u1", ratings)


def read_userids2(path, ratings: int | None = None) -> np.ndarray:
    """"userids2.dat": one int32 per training rating (its short user index)."""
    return _per_rating(path, "userids2", "<i4", ratings)
