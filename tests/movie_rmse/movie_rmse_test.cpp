#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "fixtures.h"
#include "movie_rmse_reference.h"
#include "neighbours.h"
#include "test_support.h"

using namespace ratinglab;
using namespace rmse_test;

namespace {

using Result = reference::RmseResult;

Result literal_neighbours(const movie_rmse::RmseRun& run) {
  return reference::rmse_neighbours(run.views, reference_shape(run.shape));
}

// The program's route on the run's views; the number of workers comes from
// RATINGLAB_THREADS (the tests run once with the machine's workers and once with one).
Result fast_neighbours(movie_rmse::RmseRun& run) {
  movie_rmse::sort_by_size(run);
  movie_rmse::check_views(run);
  movie_rmse::build_neighbours(run, false);
  const rl::NeighbourLists& g = run.lists;
  Result res;
  res.rmse.assign(g.RMSE.data(), g.RMSE.data() + g.RMSE.count());
  res.movies.assign(g.RMSE_MOVIES.data(), g.RMSE_MOVIES.data() + g.RMSE_MOVIES.count());
  res.primary.assign(g.PRIMARY_MOVIES.data(), g.PRIMARY_MOVIES.data() + g.PRIMARY_MOVIES.count());
  res.start.assign(g.GROUP_START.data(), g.GROUP_START.data() + g.GROUP_START.count());
  return res;
}

template <class T>
std::string vector_bytes(const std::vector<T>& v) {
  return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

std::string transcript(int32_t primaries) {
  std::string s = "Loading data...\r\nSorting movies by size...\r\nCreating matrix...\r\n";
  for (int32_t i = 0; i < primaries; ++i) {
    s += ' ';
    s += std::to_string(i);
    s += "           \r\n";  // 11 blanks
  }
  return s + "Done!\r\n";
}

}  // namespace

TEST(MovieRmse, FixedSettingsGiveTheStatedCounts) {
  Shape s = movie_rmse::full_shape();
  EXPECT_EQ(s.movies, 17770);
  EXPECT_EQ(s.primaries, 533);
  EXPECT_EQ(s.candidates, 1777);
  EXPECT_EQ(s.kept, 533);
  EXPECT_EQ(s.cap, 5000);
}

// The walk over the raters' blocks against one search per pair, on random sets
// whose caps, coverage and kept places all come into play.
TEST(MovieRmse, FastRouteMatchesLiteralRouteOnRandomSets) {
  struct Case {
    uint32_t seed;
    Shape shape;
    int32_t users;
    double chance;
    bool twice;
    uint32_t scramble;
  };
  const Case cases[] = {
      {1, {40, 6, 15, 6, 7}, 30, 0.9, false, 0},
      {2, {40, 10, 30, 12, 5}, 20, 1.0, false, 0},
      {3, {60, 8, 20, 20, 1000}, 50, 0.6, false, 0},
      {4, {30, 5, 12, 5, 3}, 12, 1.0, false, 0},
      {5, {40, 6, 25, 9, 8}, 30, 0.9, true, 0},   // a user may rate a movie twice
      {6, {40, 6, 25, 9, 8}, 30, 0.9, true, 77},  // and blocks out of order
      {7, {50, 12, 40, 15, 20}, 60, 0.3, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    auto run = make_run(c.shape, random_ratings(c.seed, c.shape.movies, c.users, c.chance, c.twice),
                        c.scramble);
    Result expected = literal_neighbours(run);
    EXPECT_GT(expected.rmse.size(), 0u);
    EXPECT_EQ(fast_neighbours(run), expected);
  }
}

// Four movies, all of them candidates and all places kept, so each group shows which
// candidates got a value. Primary 0 is movie 0, candidates 1..3 are movies 1..3.
TEST(MovieRmse, CoverageUsesTheCappedCounter) {
  Shape sh{4, 1, 4, 4, 5000};
  struct Case {
    const char* name;
    int32_t raters;            // of movie 0: users 0..raters-1, star 3
    int32_t common1, common2;  // of those, users 0..common-1 also rate movies 1 and 2
    bool value1, value2;
  };
  const Case cases[] = {
      {"5000 raters", 5000, 625, 626, false, true},
      {"6000 raters, cap at 5000", 6000, 625, 626, false, true},
      {"100 raters, t ends at 101", 100, 12, 13, false, true},
      {"4999 raters, t ends at 5000", 4999, 625, 626, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Rating> r;
    for (int32_t u = 0; u < c.raters; ++u) r.push_back({u, 0, 3});
    for (int32_t u = 0; u < c.common1; ++u) r.push_back({u, 1, 4});
    for (int32_t u = 0; u < c.common2; ++u) r.push_back({u, 2, 5});
    // Raters beyond the cap never count: more common raters there change nothing.
    for (int32_t u = 5000; u < c.raters; ++u) r.push_back({u, 1, 4});
    auto run = make_run(sh, r);
    Result got = fast_neighbours(run);
    EXPECT_EQ(got, literal_neighbours(run));
    ASSERT_EQ(got.primary, std::vector<uint16_t>{0});
    // Size positions: movie 1 is larger than movie 2 except in the 6000 case.
    std::vector<uint16_t> valued;
    for (uint16_t p = 1; p < 4; ++p) {
      uint16_t movie = run.ORDER(p);
      if ((movie == 1 && c.value1) || (movie == 2 && c.value2)) valued.push_back(p);
    }
    EXPECT_EQ(got.movies, valued);
    EXPECT_EQ(got.start, (std::vector<int32_t>{0, static_cast<int32_t>(valued.size())}));
  }
}

TEST(MovieRmse, ZeroSortsAfterNoValueAndBeforePositiveValues) {
  Shape sh{5, 1, 5, 5, 5000};
  std::vector<Rating> r;
  for (int32_t u = 0; u < 40; ++u) {
    r.push_back({u, 0, 1 + u % 5});
    if (u < 30) r.push_back({u, 1, 1 + (u + 1) % 5});  // differs: positive value
    if (u < 20) r.push_back({u, 2, 1 + u % 5});        // same stars: value 0
    if (u < 3) r.push_back({u, 3, 2});                 // too few common raters
  }
  auto run = make_run(sh, r);
  Result got = fast_neighbours(run);
  EXPECT_EQ(got, literal_neighbours(run));
  // Size order: 0, 1, 2, 3, 4. Places: -1 (itself), -1 (3), -1 (4), 0 (2), positive (1).
  ASSERT_EQ(got.rmse.size(), 2u);
  EXPECT_EQ(got.rmse[0], 0.0f);
  EXPECT_GT(got.rmse[1], 0.0f);
  EXPECT_EQ(got.movies, (std::vector<uint16_t>{2, 1}));
  // Every common rater differs by 1 or by 4 (5 after 1): sqrt((24 * 1 + 6 * 16) / 30) = 2.
  EXPECT_EQ(got.rmse[1], 2.0f);
}

TEST(MovieRmse, OnlyTheFirstKeptPlacesAreLookedAt) {
  // Movies 0..5 rated alike by 10 users; movie 6 unrated. With 5 kept places the
  // places are -1 (itself), -1 (movie 6), then three of the five values.
  std::vector<Rating> r;
  for (int32_t u = 0; u < 10; ++u)
    for (int32_t m = 0; m < 6; ++m) r.push_back({u, m, 1 + (u + m) % 5});
  struct Case {
    int32_t kept;
    size_t per_group;
  };
  for (Case c : {Case{5, 3}, Case{2, 0}, Case{7, 5}}) {
    Shape sh{7, 3, 7, c.kept, 5000};
    auto run = make_run(sh, r);
    Result got = fast_neighbours(run);
    EXPECT_EQ(got, literal_neighbours(run));
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(static_cast<size_t>(got.start[i + 1] - got.start[i]), c.per_group) << i;
      for (int32_t e = got.start[i]; e < got.start[i + 1]; ++e) EXPECT_NE(got.movies[e], i);
    }
  }
}

// The program on a dense set with the fixed settings: 1400 rated movies, so most
// primaries keep a group; sizes tie a lot.
TEST(MovieRmseProgram, WritesTheFourFilesAsTheLiteralRouteDoes) {
  auto views = make_run(movie_rmse::full_shape(), random_ratings(11, 1400, 25, 1.6));
  Result expected = literal_neighbours(views);
  ASSERT_EQ(expected.start.size(), 534u);
  EXPECT_EQ(expected.start.front(), 0);
  EXPECT_EQ(expected.start.back(), static_cast<int32_t>(expected.rmse.size()));
  EXPECT_GT(expected.rmse.size(), 1000u);
  for (int32_t i = 0; i < 533; ++i)
    for (int32_t e = expected.start[i]; e < expected.start[i + 1]; ++e) {
      EXPECT_NE(expected.movies[e], i);
      if (e > expected.start[i]) {
        EXPECT_LE(expected.rmse[e - 1], expected.rmse[e]);
      }
    }

  TempDir dir;
  write_views(dir, views);
  write_file(dir / "data/rmse.dat", std::string(5000, 'x'));  // replaced whole
  write_file(dir / "testresults.txt", "old");
  RunResult run = run_program("movie_rmse", dir.path);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, transcript(533));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(dir / "data/rmse.dat"), vector_bytes(expected.rmse));
  EXPECT_EQ(read_file(dir / "data/rmseMovies.dat"), vector_bytes(expected.movies));
  EXPECT_EQ(read_file(dir / "data/rmseMoviesPrimary.dat"), vector_bytes(expected.primary));
  EXPECT_EQ(read_file(dir / "data/rmseStart.dat"), vector_bytes(expected.start));
  EXPECT_TRUE(file_exists(dir / "testresults.txt"));
  EXPECT_EQ(read_file(dir / "testresults.txt"), "");
}

// No packed views at all: the run stops at the first one it reads, names its writer,
// and neither creates the missing views nor writes any output.
TEST(MovieRmseProgram, MissingInputsStopBeforeAnyOutput) {
  TempDir dir;
  make_dirs(dir / "data");
  RunResult run = run_program("movie_rmse", dir.path);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "movie_rmse: data/ratinguser.dat is missing; it is written by pack_training\n");
  EXPECT_EQ(list_folder(dir.path), std::vector<std::string>{"data"});
  EXPECT_EQ(list_folder(dir / "data"), std::vector<std::string>{});
}

TEST(MovieRmseProgram, OutOfRangeViewsStopBeforeAnyOutput) {
  struct Case {
    const char* name;
    const char* file;
    int64_t at;      // element to overwrite
    int32_t value;
    const char* message;
  };
  const Case cases[] = {
      {"block beyond the ratings", "moviestarts.dat", 17770, 1 << 30,
       "data/moviestarts.dat: block start at 17770 holds 1073741824"},
      {"negative block start", "userstarts.dat", 0, -5, "data/userstarts.dat: block start at 0 holds -5"},
      {"user id beyond the users", "userids.dat", 0, 480189, "data/userids.dat: user id at 0 holds 480189"},
  };
  auto views = make_run(movie_rmse::full_shape(), random_ratings(3, 30, 10, 1.0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_views(dir, views);
    std::string bytes = read_file(dir / (std::string("data/") + c.file));
    std::memcpy(bytes.data() + 4 * c.at, &c.value, 4);
    write_file(dir / (std::string("data/") + c.file), bytes);
    RunResult run = run_program("movie_rmse", dir.path);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(std::string("movie_rmse: ") + c.message), std::string::npos) << run.err;
    EXPECT_FALSE(file_exists(dir / "data/rmse.dat"));
    EXPECT_FALSE(file_exists(dir / "data/rmseStart.dat"));
    EXPECT_FALSE(file_exists(dir / "testresults.txt"));
  }
}

TEST(MovieRmseProgram, UnwritableOutputIsAFailure) {
  TempDir dir;  // a folder where "data/rmse.dat" should go: it cannot be replaced
  write_views(dir, make_run(movie_rmse::full_shape(), random_ratings(3, 30, 10, 1.0)));
  make_dirs(dir / "data/rmse.dat");
  RunResult run = run_program("movie_rmse", dir.path);
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("movie_rmse: "), std::string::npos);
  // None of the run's outputs is left, not even under a temporary name.
  EXPECT_EQ(list_folder(dir / "data"),
            (std::vector<std::string>{"movieids.dat", "moviestarts.dat", "ratingmovie.dat",
                                      "ratinguser.dat", "rmse.dat", "userids.dat",
                                      "userstarts.dat"}));
  EXPECT_FALSE(file_exists(dir / "testresults.txt"));
}
