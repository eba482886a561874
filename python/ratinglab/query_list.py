"""The qualifying queries: the query list "predictdata.dat" (working folder; written
by prepare_inputs or by predict_qualifying's parsing pass) and the texts grouped by
movie: "qualifying.txt" ("N:" lines, then "user,date" lines), and the raw dataset's
"qualifying_answers.txt" ("N:" lines, then "user,star" lines, same order).

"predictdata.dat" holds three int32 tables and no header: QEND [0..M], QMOVIE
[1..M+1] (the last 0), QUSER [1..Q]. M and Q are the file's own: QEND[M] = Q and the
length is 4 x (2M + 2 + Q); since QEND never decreases, the first M where
QEND[M] + 2M + 2 reaches the file's length in words is that M (17470 for the full set).
"""

from __future__ import annotations

from dataclasses import dataclass
from typing import Callable

import numpy as np

from ._layout import Layout, LayoutError, Table, file_length, length_error, map_table, read_layout

PREDICTDATA = Layout(
    header=(),
    tables=(Table("QEND", "<i4", lambda c: (c["M"] + 1,)),
            Table("QMOVIE", "<i4", lambda c: (c["M"] + 1,)),
            Table("QUSER", "<i4", lambda c: (c["Q"],))),
    writer="prepare_inputs or predict_qualifying_prepare",
    decides=lambda c: f"M {c['M']} movies, Q {c['Q']} queries")


@dataclass(frozen=True)
class QueryList:
    M: int
    Q: int
    QEND: np.ndarray    # int32 [0..M]; movie k owns queries QEND[k-1]+1..QEND[k]
    QMOVIE: np.ndarray  # int32 [1..M+1]: movie number of the k-th movie, then 0
    QUSER: np.ndarray   # int32 [1..Q]: raw user id of each query

    def movies(self) -> np.ndarray:
        """The movie number of every query."""
        return np.repeat(self.QMOVIE[:self.M], np.diff(self.QEND.astype(np.int64)))


def _movie_count(path, words: int) -> int:
    """M: the first index where QEND[M] + 2M + 2 reaches the file's words. Below the
    true M, QEND is at most Q and the sum stays short of the words, so a whole file
    gives its own M."""
    candidates = max(0, (words - 2) // 2) + 1
    qend = map_table(path, "<i4", 0, (min(candidates, words),)).astype(np.int64)
    reach = qend + 2 * np.arange(len(qend)) + 2 >= words
    return int(np.argmax(reach)) if reach.any() else 0


def read_predictdata(path) -> QueryList:
    """"predictdata.dat", its counts M and Q found from the file itself."""
    length = file_length(path, PREDICTDATA.writer)
    words = length // 4
    M = _movie_count(path, words)
    Q = max(0, words - 2 * M - 2)
    if words >= 2 * M + 2:
        qend_m = int(map_table(path, "<i4", 4 * M, (1,))[0])
        if qend_m != Q:
            raise length_error(path, f"M {M} movies, Q {qend_m} queries", 4 * (2 * M + 2 + qend_m), length)
    t = read_layout(path, PREDICTDATA, {"M": M, "Q": Q})
    return QueryList(M=M, Q=Q, QEND=t["QEND"], QMOVIE=t["QMOVIE"], QUSER=t["QUSER"])


@dataclass(frozen=True)
class Groups:
    """A text grouped by movie: the movie of each group, where each group ends, and
    the entry lines (without line ends) in file order."""

    movies: np.ndarray  # int32, movie number of each group
    ends: np.ndarray    # int64 [0..groups]: group k owns entries ends[k-1]..ends[k]-1
    lines: list


def read_groups(path, what: str) -> Groups:
    """"N:" lines, each followed by its entry lines; LF or CR LF; empty lines are
    skipped. what names the entry form in errors ("user,date", ...)."""
    with open(path, "rb") as f:
        text = f.read()
    movies, ends, lines = [], [0], []
    for number, raw in enumerate(text.split(b"\n"), 1):
        line = raw[:-1] if raw.endswith(b"\r") else raw
        if not line:
            continue
        if line.endswith(b":"):
            if not line[:-1].isdigit():
                raise LayoutError(f"{path}: line {number}: {line!r}: expected a movie line N:")
            if movies:
                ends.append(len(lines))
            movies.append(int(line[:-1]))
        elif not movies:
            raise LayoutError(f"{path}: line {number}: {line!r}: a {what} line before any movie line")
        else:
            lines.append(line)
    if movies:
        ends.append(len(lines))
    return Groups(np.array(movies, dtype=np.int32), np.array(ends, dtype=np.int64), lines)


def _first_fields(path, groups: Groups, convert: Callable[[bytes], object], dtype, what: str) -> np.ndarray:
    out = np.empty(len(groups.lines), dtype=dtype)
    for i, line in enumerate(groups.lines):
        try:
            out[i] = convert(line)
        except ValueError:
            raise LayoutError(f"{path}: entry {i + 1}: {line!r}: expected {what}") from None
    return out


def read_qualifying(path) -> QueryList:
    """A qualifying text, as the same tables as "predictdata.dat"."""
    g = read_groups(path, "user,date")
    users = _first_fields(path, g, lambda line: int(line.split(b",", 1)[0]), np.int32, "user,date")
    M = len(g.movies)
    return QueryList(M=M, Q=len(users), QEND=g.ends.astype(np.int32),
                     QMOVIE=np.append(g.movies, np.int32(0)), QUSER=users)


@dataclass(frozen=True)
class Answers:
    movie: np.ndarray  # int32, movie number of each query
    user: np.ndarray   # int32, raw user id
    star: np.ndarray   # uint8, the true rating 1..5


def _user_star(line: bytes) -> tuple[int, int]:
    user, star = line.split(b",")
    if not (user.isdigit() and star.isdigit() and 1 <= int(star) <= 5):
        raise ValueError(line)
    return int(user), int(star)


def read_answers(path) -> Answers:
    """"qualifying_answers.txt": the true ratings of the qualifying queries."""
    g = read_groups(path, "user,star")
    pairs = _first_fields(path, g, _user_star, object, "user,star with a star 1..5")
    user = np.array([p[0] for p in pairs], dtype=np.int32)
    star = np.array([p[1] for p in pairs], dtype=np.uint8)
    return Answers(movie=np.repeat(g.movies, np.diff(g.ends)), user=user, star=star)
