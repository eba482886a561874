"""The layouts byte for byte on small hand-made files, and the length check: every
fixed-layout file of a chain with one byte cut off is refused with the one message
"PATH: FIELD VALUE gives EXPECTED bytes, the file holds LENGTH"."""

import os
import re
import shutil
import struct
import unittest

import numpy as np

from chain import dataset, experiment, scratch, work
from ratinglab import LayoutError, bin_maps, category_models, neighbours, packed_views, prepared_inputs, query_list


def write(folder: str, name: str, data: bytes) -> str:
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def i32(*values) -> bytes:
    return struct.pack(f"<{len(values)}i", *values)


class SmallFiles(unittest.TestCase):
    def setUp(self):
        self.dir = scratch()

    def test_userdata_of_one_user_and_two_ratings(self):
        data = i32(17770, 2, 1) + i32(0, 2) + struct.pack("<2H", 12, 345) + bytes([5, 1])
        self.assertEqual(len(data), 26)
        ud = prepared_inputs.read_userdata(write(self.dir, "userdata1.dat", data))
        self.assertEqual((ud.NMOVIES, ud.NRATINGS, ud.NUSERS), (17770, 2, 1))
        movies, stars = ud.ratings_of(1)
        self.assertEqual((list(movies), list(stars)), ([12, 345], [5, 1]))

    def test_probe_of_one_group_of_three(self):
        data = i32(1, 3) + i32(0, 3) + i32(77, 0) + i32(10, 20, 2649429) + bytes([1, 3, 5])
        self.assertEqual(len(data), 39)
        p = prepared_inputs.read_probe(write(self.dir, "probe.dat", data))
        self.assertEqual(list(p.PUSER), [10, 20, 2649429])
        self.assertEqual(list(p.movies()), [77, 77, 77])
        self.assertEqual(list(p.PSTARS), [1, 3, 5])

    def test_query_list_and_its_text(self):
        text = write(self.dir, "qualifying.txt", b"5:\r\n123,x\r\n17:\r\n42,y\r\n")
        data = i32(0, 1, 2) + i32(5, 17, 0) + i32(123, 42)
        for q in (query_list.read_qualifying(text), query_list.read_predictdata(write(self.dir, "p.dat", data))):
            self.assertEqual((q.M, q.Q), (2, 2))
            self.assertEqual((list(q.QEND), list(q.QMOVIE), list(q.QUSER)), ([0, 1, 2], [5, 17, 0], [123, 42]))
            self.assertEqual(list(q.movies()), [5, 17])
        empty = query_list.read_predictdata(write(self.dir, "empty.dat", i32(0, 0)))
        self.assertEqual((empty.M, empty.Q), (0, 0))

    def test_weights_rows_and_users_from_the_length(self):
        # NCAT 2, 3 movies, 2 users: BINSCORE (c, m) at byte 4 + (c-1)*3 + (m-1).
        data = i32(2) + bytes([1, 0, 5, 2, 3, 4]) + i32(100, 200, 7, -1)
        w = category_models.read_weights(write(self.dir, "weights.dat", data), movies=3)
        self.assertEqual((w.NCAT, w.NUSERS), (2, 2))
        self.assertEqual(w.BINSCORE[1, 2], 4)
        self.assertEqual(w.USERSCORE[1].tolist(), [7, -1])
        b = bin_maps.read_bin_maps(write(self.dir, "swapn2.dat", bytes(24 * 2 * 2)))
        self.assertEqual((b.NCAT, b.NUSERS), (2, 2))  # NCAT from weights.dat beside it

    def test_headers_that_cannot_size_their_tables(self):
        short = write(self.dir, "userdata1.dat", i32(17770)[:3] + b"\0\0")
        with self.assertRaisesRegex(LayoutError, re.escape(
                f"{short}: header NMOVIES NRATINGS NUSERS gives 12 bytes, the file holds 5")):
            prepared_inputs.read_userdata(short)
        negative = write(self.dir, "probe.dat", i32(-1, 0) + bytes(8))
        with self.assertRaisesRegex(LayoutError, re.escape(f"{negative}: PROBE_MOVIES -1 is not a count")):
            prepared_inputs.read_probe(negative)
        with self.assertRaisesRegex(FileNotFoundError, "missing; pack_training writes it"):
            packed_views.read_packed_views(self.dir)

    def test_text_files_name_the_bad_line(self):
        bad = write(self.dir, "answers.txt", b"1:\n10,3\n11,9\n")
        with self.assertRaisesRegex(LayoutError, re.escape(f"{bad}: entry 2: b'11,9': expected user,star")):
            query_list.read_answers(bad)
        orphan = write(self.dir, "qualifying.txt", b"10,2005-01-01\n1:\n")
        with self.assertRaisesRegex(LayoutError, "line 1: .* before any movie line"):
            query_list.read_qualifying(orphan)


class CutByOneByte(unittest.TestCase):
    """Each file of the chain is copied into a folder of its own, cut by one byte and
    read with the counts the programs would use."""

    @classmethod
    def setUpClass(cls):
        cls.exp = experiment()
        ud = prepared_inputs.read_userdata(dataset(cls.exp, "userdata1.dat"))
        cls.R, cls.U = ud.NRATINGS, ud.NUSERS

    def cut(self, source: str, beside=()) -> str:
        folder = scratch()
        for other in beside:
            shutil.copy(other, folder)
        path = shutil.copy(source, folder)
        os.truncate(path, os.path.getsize(path) - 1)
        return path

    def refuses(self, read, source, fields, beside=()):
        path = self.cut(source, beside)
        length = os.path.getsize(path)
        with self.subTest(file=os.path.basename(source)):
            with self.assertRaises(LayoutError) as caught:
                read(path)
            self.assertEqual(str(caught.exception),
                             f"{path}: {fields} gives {length + 1} bytes, the file holds {length}")

    def test_prepared_inputs_and_models(self):
        R, U, ds = self.R, self.U, lambda name: dataset(self.exp, name)  # noqa: E731
        slots = int(np.rint(U / 4))
        probe = prepared_inputs.read_probe(work(self.exp, "probe.dat"))
        cases = [
            (prepared_inputs.read_userdata, ds("userdata1.dat"), f"NUSERS {U}, NRATINGS {R}"),
            (prepared_inputs.read_shortids, ds("shortuserids2.dat"), "MAX_RAW_USER 2649429"),
            (prepared_inputs.read_statistics, ds("statistics.dat"), "NUSERS 480189, NMOVIES 17770"),
            (prepared_inputs.read_movieend, ds("movieend.dat"), "NMOVIES 17770"),
            (prepared_inputs.read_movienames, ds("movienames.dat"), "NMOVIES 17770"),
            (lambda p: prepared_inputs.read_scores(p, R), ds("scores.dat"), f"NRATINGS {R}"),
            (lambda p: prepared_inputs.read_userids2(p, R), ds("userids2.dat"), f"NRATINGS {R}"),
            (prepared_inputs.read_probe, work(self.exp, "probe.dat"),
             f"PROBE_MOVIES {probe.PROBE_MOVIES}, PROBE_COUNT {probe.PROBE_COUNT}"),
            (lambda p: category_models.read_weights(p, users=U), ds("weights.dat"), "NCAT 32"),
            (lambda p: category_models.read_weightsb(p, users=U), ds("weightsb.dat"), "NCAT 32"),
            (lambda p: category_models.read_members(p, 32, slots), ds("catbinweights2.dat"), f"NCAT 32, NSLOT {slots}"),
        ]
        for read, source, fields in cases:
            self.refuses(read, source, fields)
        self.refuses(bin_maps.read_bin_maps, ds("swapn2.dat"), f"NUSERS {U}, NCAT 32",
                     beside=[ds("weights.dat"), ds("userdata1.dat")])

    def test_packed_views_and_neighbours(self):
        data = lambda name: work(self.exp, os.path.join("data", name))  # noqa: E731
        N = self.R
        fields = {"moviestarts": ("NMOVIES", 17770), "userids": ("N", N), "userstarts": ("NUSERS", 480189),
                  "movieids": ("N", N), "ratinguser": ("N", N), "longuserids": ("MAX_RAW_USER", 2649429),
                  "sdates": ("N", N)}
        for name, (field, value) in fields.items():
            self.refuses(lambda p, name=name: packed_views.read_view(os.path.dirname(p), name, N),
                         data(name + ".dat"), f"{field} {value}")
        T = neighbours.read_neighbours(work(self.exp, "data")).T
        group_files = [data(n + ".dat") for n in ("rmse", "rmseMovies", "rmseMoviesPrimary", "rmseStart")]
        for name, field, value in (("rmse", "T", T), ("rmseMovies", "T", T),
                                   ("rmseMoviesPrimary", "PRIMARIES", 533), ("rmseStart", "PRIMARIES", 533)):
            self.refuses(lambda p: neighbours.read_neighbours(os.path.dirname(p)), data(name + ".dat"),
                         f"{field} {value}", beside=[f for f in group_files if os.path.basename(f) != name + ".dat"])

    def test_query_list_and_counts_no_length_fits(self):
        q = query_list.read_predictdata(work(self.exp, "predictdata.dat"))
        self.refuses(query_list.read_predictdata, work(self.exp, "predictdata.dat"),
                     f"M {q.M} movies, Q {q.Q} queries")
        weights = self.cut(dataset(self.exp, "weights.dat"))
        with self.assertRaisesRegex(LayoutError, re.escape(
                f"{weights}: its {os.path.getsize(weights)} bytes fit the weights.dat layout with NCAT 32 "
                "for no user count")):
            category_models.read_weights(weights)
        swapn2 = self.cut(dataset(self.exp, "swapn2.dat"), beside=[dataset(self.exp, "weights.dat")])
        with self.assertRaisesRegex(LayoutError, "fits no user count for 32 categories"):
            bin_maps.read_bin_maps(swapn2)


if __name__ == "__main__":
    unittest.main()
