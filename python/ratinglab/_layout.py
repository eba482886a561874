"""What every reader of a record file shares: a layout written once as data (the int32
header fields, then the tables in file order with their element types and shapes), the
length check against that layout, and mapping the tables as numpy arrays.

Record files are raw little-endian scalars and whole tables, row-major, with no
padding. A table is memory-mapped read-only when it is large (MMAP_MIN_BYTES or more)
and read into memory otherwise.
"""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import Callable, Mapping, Sequence

import numpy as np

MMAP_MIN_BYTES = 1 << 20

# The fixed counts of the full dataset that the programs size some tables by.
FULL_MOVIES = 17770
FULL_USERS = 480189
MAX_RAW_USER = 2649429
FULL_QUALIFYING_MOVIES = 17470
FULL_QUALIFYING_QUERIES = 2817131


class LayoutError(ValueError):
    """A file whose length or header does not fit its layout."""


def length_error(path, fields: str, expected: int, length: int) -> LayoutError:
    """The one message of a file whose length does not fit its layout; fields names
    the counts that decide the length with their values ("NCAT 32")."""
    return LayoutError(f"{path}: {fields} gives {expected} bytes, the file holds {length}")


def named(*names: str) -> Callable[[Mapping[str, int]], str]:
    """The fields text of the given counts: "NUSERS 300, NRATINGS 20000"."""
    return lambda counts: ", ".join(f"{name} {counts[name]}" for name in names)


@dataclass(frozen=True)
class Table:
    """One table of a layout: its name, element type and shape from the counts."""

    name: str
    dtype: str
    shape: Callable[[Mapping[str, int]], tuple]

    def count(self, counts: Mapping[str, int]) -> int:
        return int(np.prod(self.shape(counts), dtype=np.int64))

    def nbytes(self, counts: Mapping[str, int]) -> int:
        return self.count(counts) * np.dtype(self.dtype).itemsize


@dataclass(frozen=True)
class Layout:
    """A file layout: int32 header fields, tables in file order, the program that
    writes the file, and the counts named when the length does not fit."""

    header: Sequence[str]
    tables: Sequence[Table]
    writer: str
    decides: Callable[[Mapping[str, int]], str]

    def header_bytes(self) -> int:
        return 4 * len(self.header)

    def size(self, counts: Mapping[str, int]) -> int:
        return self.header_bytes() + sum(t.nbytes(counts) for t in self.tables)


def single_table(name: str, dtype: str, writer: str, field: str,
                 count: Callable[[Mapping[str, int]], int]) -> Layout:
    """The layout of a headerless file that holds one table, sized by one count."""
    return Layout(header=(), tables=(Table(name, dtype, lambda c: (count(c),)),), writer=writer,
                  decides=named(field))


def file_length(path, writer: str) -> int:
    """The file's length; a missing file names the program that writes it."""
    try:
        return os.stat(path).st_size
    except FileNotFoundError:
        raise FileNotFoundError(f"{path}: missing; {writer} writes it") from None


def map_table(path, dtype: str, offset: int, shape: tuple) -> np.ndarray:
    """A read-only array of the given shape at a byte offset of the file."""
    count = int(np.prod(shape, dtype=np.int64))
    nbytes = count * np.dtype(dtype).itemsize
    if count == 0:
        return np.zeros(shape, dtype=dtype)
    if nbytes >= MMAP_MIN_BYTES:
        return np.memmap(path, dtype=dtype, mode="r", offset=offset, shape=shape)
    with open(path, "rb") as f:
        f.seek(offset)
        data = np.frombuffer(f.read(nbytes), dtype=dtype)
    return data.reshape(shape)


def check_counts(path, counts: Mapping[str, int], length: int) -> None:
    """Counts that would size a table below zero are refused."""
    for name, value in counts.items():
        if value < 0:
            raise LayoutError(f"{path}: {name} {value} is not a count, the file holds {length} bytes")


def read_header(path, layout: Layout, length: int) -> dict:
    """The int32 header fields."""
    need = layout.header_bytes()
    if length < need:
        raise length_error(path, "header " + " ".join(layout.header), need, length)
    values = map_table(path, "<i4", 0, (len(layout.header),)) if need else []
    return {name: int(v) for name, v in zip(layout.header, values)}


def read_layout(path, layout: Layout, given: Mapping[str, int] | None = None) -> dict:
    """Reads the header, checks the file's length against the layout with the header
    and the given counts, and maps every table. Returns counts and tables by name."""
    length = file_length(path, layout.writer)
    counts = read_header(path, layout, length)
    counts.update(given or {})
    check_counts(path, counts, length)
    expected = layout.size(counts)
    if expected != length:
        raise length_error(path, layout.decides(counts), expected, length)
    out = dict(counts)
    offset = layout.header_bytes()
    for t in layout.tables:
        out[t.name] = map_table(path, t.dtype, offset, t.shape(counts))
        offset += t.nbytes(counts)
    return out


def count_by_length(path, writer: str, field: str, per_item: int) -> int:
    """The count of a headerless file that holds per_item bytes per counted item; a
    length that is no whole number of items is refused."""
    length = file_length(path, writer)
    count = length // per_item
    if count * per_item != length:
        raise length_error(path, f"{field} {count}", count * per_item, length)
    return count
