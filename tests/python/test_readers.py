"""Every reader on the files of a small chain, cross-checked against each other and
against what the programs printed: the two packed views and the prepared ratings
hold the same ratings, the statistics agree with the user and movie blocks, the
query list with the qualifying text, the reports with the summary."""

import os
import re
import unittest

import numpy as np

from chain import dataset, experiment, work
from ratinglab import bin_maps, category_models, experiment as exp_mod, neighbours, packed_views
from ratinglab import prepared_inputs, query_list, reports


def quarter(n: int) -> int:
    return int(np.rint(n / 4))  # ties to even, as the builder rounds


def summary_figure(exp: str, label: str) -> float:
    with open(os.path.join(exp, "summary.txt")) as f:
        return float(re.search(re.escape(label) + r"\s+([0-9.]+)", f.read()).group(1))


class ChainReaders(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.exp = experiment()
        cls.ud = prepared_inputs.read_userdata(dataset(cls.exp, "userdata1.dat"))
        cls.views = packed_views.read_packed_views(work(cls.exp, "data"))

    def test_userdata_header_and_invariants(self):
        ud = self.ud
        self.assertEqual((ud.NMOVIES, ud.NRATINGS, ud.NUSERS), (17770, 150000, 1000))
        self.assertEqual(ud.UEND[0], 0)
        self.assertEqual(ud.UEND[ud.NUSERS], ud.NRATINGS)
        self.assertTrue(np.all(np.diff(ud.UEND) > 0))
        self.assertTrue(set(np.unique(ud.USTARS)) <= {1, 2, 3, 4, 5})
        movies, _ = ud.ratings_of(1)
        self.assertTrue(np.all(np.diff(movies.astype(int)) > 0))

    def test_both_packed_views_hold_the_prepared_ratings(self):
        v, ud = self.views, self.ud
        self.assertEqual(v.N, ud.NRATINGS)
        self.assertEqual(v.moviestarts[17770], v.N)
        self.assertTrue(np.all(np.diff(v.moviestarts) >= 0))
        users = int(v.userids.max()) + 1
        self.assertEqual(users, ud.NUSERS)
        self.assertTrue(np.all(v.userstarts[users:] == v.N))
        movie_major = np.stack([np.repeat(np.arange(17770), np.diff(v.moviestarts)),
                                v.userids, v.ratingmovie])
        user_major = np.stack([v.movieids, np.repeat(np.arange(480189), np.diff(v.userstarts)),
                               v.ratinguser])
        order = lambda t: t[:, np.lexsort(t[::-1])]  # noqa: E731
        np.testing.assert_array_equal(order(movie_major), order(user_major))
        prepared = np.stack([ud.UMOVIE.astype(int) - 1, ud.USTARS])
        np.testing.assert_array_equal(order(prepared), order(movie_major[[0, 2]]))
        self.assertEqual(int((v.longuserids >= 0).sum()), ud.NUSERS)
        self.assertTrue(np.all(v.sdates >= 0))

    def test_neighbour_groups(self):
        n = neighbours.read_neighbours(work(self.exp, "data"))
        self.assertGreater(n.T, 0)
        self.assertEqual(n.rmseStart[0], 0)
        self.assertEqual(n.rmseStart[533], n.T)
        self.assertTrue(np.all(np.diff(n.rmseStart) >= 0))
        self.assertTrue(np.all(n.rmseMovies < 1777))
        sizes = np.diff(self.views.moviestarts)[n.rmseMoviesPrimary]
        self.assertTrue(np.all(np.diff(sizes) <= 0), "primaries are the most-rated movies first")
        for i in range(533):
            values, positions = n.group(i)
            self.assertTrue(np.all(np.diff(values) >= 0))
            self.assertNotIn(i, positions)

    def test_prepared_tables_agree_with_the_ratings(self):
        ud, exp = self.ud, self.exp
        shortid = prepared_inputs.read_shortids(dataset(exp, "shortuserids2.dat"))
        self.assertIsInstance(shortid, np.memmap)  # 10 MB: mapped, not read
        present = shortid > 0
        np.testing.assert_array_equal(present, self.views.longuserids >= 0)
        np.testing.assert_array_equal(np.sort(shortid[present]), np.arange(1, ud.NUSERS + 1))

        stats = prepared_inputs.read_statistics(dataset(exp, "statistics.dat"))
        per_user = np.diff(ud.UEND)
        np.testing.assert_array_equal(stats.USIZE[1:ud.NUSERS + 1], per_user)
        per_movie = np.diff(self.views.moviestarts)
        np.testing.assert_array_equal(stats.MSTAT, per_movie)
        mend = prepared_inputs.read_movieend(dataset(exp, "movieend.dat"))
        np.testing.assert_array_equal(mend, self.views.moviestarts)

        scores = prepared_inputs.read_scores(dataset(exp, "scores.dat"), ud.NRATINGS)
        np.testing.assert_array_equal(np.bincount(scores), np.bincount(ud.USTARS))
        ids = prepared_inputs.read_userids2(dataset(exp, "userids2.dat"))
        np.testing.assert_array_equal(np.bincount(ids, minlength=ud.NUSERS + 1)[1:], per_user)

    def test_movie_names_are_the_titles(self):
        names = prepared_inputs.read_movienames(dataset(self.exp, "movienames.dat"), self.ud.NMOVIES)
        self.assertEqual(len(names.MNAME), 17770)
        with open(os.path.join(self.exp, "download", "movie_titles.txt"), "rb") as f:
            first = f.readline().rstrip(b"\r\n").split(b",", 2)
        m = int(first[0])
        self.assertEqual(names.MNAME[m - 1], first[2])
        self.assertEqual(names.MWORD[m - 1], 0 if first[1] == b"NULL" else int(first[1]))

    def test_probe_list(self):
        p = prepared_inputs.read_probe(work(self.exp, "probe.dat"))
        self.assertEqual(p.PEND[p.PROBE_MOVIES], p.PROBE_COUNT)
        self.assertTrue(np.all(np.diff(p.PEND[1:]) > 0))
        self.assertTrue(np.all((p.PMOVIE[:p.PROBE_MOVIES] >= 1) & (p.PMOVIE[:p.PROBE_MOVIES] <= 17770)))
        self.assertTrue(set(np.unique(p.PSTARS)) <= {1, 2, 3, 4, 5})
        with open(os.path.join(self.exp, "download", "probe.txt"), "rb") as f:
            lines = [line.strip() for line in f if line.strip()]
        self.assertEqual(p.PROBE_COUNT, sum(not line.endswith(b":") for line in lines))
        self.assertEqual(len(p.movies()), p.PROBE_COUNT)

    def test_models_members_and_bin_maps(self):
        U, exp = self.ud.NUSERS, self.exp
        w = category_models.read_weights(dataset(exp, "weights.dat"))
        self.assertEqual((w.NCAT, w.NUSERS), (32, U))  # NUSERS from the length
        self.assertTrue(w.BINSCORE.max() <= 5)
        ranked = w.USERSCORE.view(np.uint32)
        self.assertTrue(np.all(np.diff(ranked, axis=1) >= 0), "each row ranked, compared as unsigned")

        wb = category_models.read_weightsb(dataset(exp, "weightsb.dat"), users=U)
        self.assertEqual(wb.UBIN.shape, (U, 32))
        self.assertEqual(wb.MOVSPREAD.shape, (32, 17770))

        for name in ("catbinweights1.dat", "catbinweights2.dat"):
            m = category_models.read_members(dataset(exp, name))
            self.assertEqual(m.MEMBERS.shape, (32, quarter(U)))
            self.assertTrue(0 <= m.MEMBERS.min() and m.MEMBERS.max() <= U)

        b = bin_maps.read_bin_maps(dataset(exp, "swapn2.dat"))  # counts from the files beside it
        self.assertEqual((b.NUSERS, b.NCAT), (U, 32))
        unusable = w.USERSCORE == -1
        np.testing.assert_array_equal(b.CATERROR[unusable], -1)
        self.assertTrue(np.all(b.BINRATING[unusable] == 0))
        self.assertTrue(np.all((b.BINRATING[~unusable] >= 1) & (b.BINRATING[~unusable] <= 5)))

    def test_query_list_results_and_predictions(self):
        exp = self.exp
        q = query_list.read_predictdata(work(exp, "predictdata.dat"))
        text = query_list.read_qualifying(dataset(exp, "qualifying.txt"))
        for field in ("M", "Q", "QEND", "QMOVIE", "QUSER"):
            np.testing.assert_array_equal(getattr(q, field), getattr(text, field), field)

        r = reports.read_results(work(exp, "results.txt"))
        with open(work(exp, "results.txt"), "rb") as f:
            self.assertEqual(r.M + r.Q, len(f.read().splitlines()))
        self.assertEqual((r.M, r.Q), (q.M, q.Q))
        np.testing.assert_array_equal(r.movies(), q.movies())
        self.assertTrue(set(np.unique(r.QPRED)) <= {1.0, 2.0, 3.0, 4.0, 5.0})

        pred, _ = exp_mod.predictions(exp_mod.open_experiment(exp))
        np.testing.assert_array_equal(pred.user, q.QUSER)
        rmse = np.sqrt(np.mean((pred.prediction - pred.actual) ** 2))
        self.assertAlmostEqual(rmse, summary_figure(exp, "RMSE of results.txt:"), places=4)

    def test_error_reports_and_figures(self):
        exp = exp_mod.open_experiment(self.exp)
        for program in ("errreport", "errreport_b"):
            by_rating = reports.read_error_by_rating(exp.report(program, "errorbyrating.txt"))
            by_size = reports.read_error_by_size(exp.report(program, "errorbysize.txt"))
            self.assertEqual(by_rating.RATE_N.sum(), by_size.SIZE_N.sum())
            self.assertEqual(by_rating.RATE_SQ.sum(), by_size.SIZE_SQ.sum())
            self.assertTrue(np.all(np.diff(by_rating.K) > 0) and np.all(np.diff(by_size.S) > 0))
            np.testing.assert_array_equal(by_size.V, np.rint(100 * np.sqrt(by_size.SIZE_SQ / by_size.SIZE_N)))
            self.assertAlmostEqual(by_rating.rmse(), summary_figure(self.exp, f"probe RMSE of {program}:"), places=4)

        figs, _ = exp_mod.figures(exp, exp_mod.predictions(exp)[0])
        self.assertAlmostEqual(figs["baselines"]["global_mean"]["rmse"],
                               summary_figure(self.exp, "RMSE of the global mean:"), places=4)
        self.assertAlmostEqual(figs["baselines"]["movie_mean"]["rmse"],
                               summary_figure(self.exp, "RMSE of the movie means:"), places=4)
        self.assertIsNotNone(figs["bin_test_training_rmse"])


if __name__ == "__main__":
    unittest.main()
