// Small packed view sets for the movie_rmse tests: made from a list of ratings, in
// memory or written through the layout module into a working folder's "data/".
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "movie_rmse_reference.h"
#include "neighbours.h"
#include "test_support.h"

namespace rmse_test {

using movie_rmse::Shape;

struct Rating {
  int32_t user, movie, star;
};

// A run whose views hold the ratings: movie blocks by ascending user, user blocks by
// ascending movie. `scramble` shuffles every third user's block (both user-major
// tables in step), so that some blocks are not ascending.
inline movie_rmse::RmseRun make_run(const Shape& shape, std::vector<Rating> r,
                                    uint32_t scramble = 0) {
  movie_rmse::RmseRun run;
  run.shape = shape;
  rl::PackedViews& v = run.views;
  int64_t n = static_cast<int64_t>(r.size());
  rl::size_views(v, shape.movies, n);
  std::stable_sort(r.begin(), r.end(), [](const Rating& a, const Rating& b) {
    return std::tie(a.movie, a.user) < std::tie(b.movie, b.user);
  });
  int64_t k = 0;
  for (int32_t m = 0; m <= shape.movies; ++m) {
    while (k < n && r[k].movie < m) ++k;
    v.MOVIESTARTS(m) = static_cast<int32_t>(k);
  }
  for (int64_t e = 0; e < n; ++e) {
    v.USERIDS(e) = r[e].user;
    v.RATINGMOVIE(e) = static_cast<uint8_t>(r[e].star);
  }
  std::stable_sort(r.begin(), r.end(), [](const Rating& a, const Rating& b) {
    return std::tie(a.user, a.movie) < std::tie(b.user, b.movie);
  });
  k = 0;
  for (int32_t u = 0; u <= rl::packed_users; ++u) {
    while (k < n && r[k].user < u) ++k;
    v.USERSTARTS(u) = static_cast<int32_t>(k);
  }
  std::mt19937 g(scramble);
  for (int32_t u = 0; scramble && u < rl::packed_users; u += 3) {
    if (v.USERSTARTS(u) == n) break;
    std::shuffle(r.begin() + v.USERSTARTS(u), r.begin() + v.USERSTARTS(u + 1), g);
  }
  for (int64_t e = 0; e < n; ++e) {
    v.MOVIEIDS(e) = static_cast<uint16_t>(r[e].movie);
    v.RATINGUSER(e) = static_cast<uint8_t>(r[e].star);
  }
  return run;
}

// Each user rates each movie with the given chance; with `twice`, some ratings come
// twice with another star value.
inline std::vector<Rating> random_ratings(uint32_t seed, int32_t movies, int32_t users,
                                          double chance, bool twice = false) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u01(0, 1);
  std::uniform_int_distribution<int> star(1, 5);
  std::vector<Rating> r;
  for (int32_t m = 0; m < movies; ++m) {
    double c = chance * u01(g);  // movies of many sizes, ties included
    for (int32_t u = 0; u < users; ++u) {
      if (u01(g) >= c) continue;
      r.push_back({u, m, star(g)});
      if (twice && u01(g) < 0.2) r.push_back({u, m, star(g)});
    }
  }
  return r;
}

inline reference::RmseShape reference_shape(const Shape& s) {
  return {s.movies, s.primaries, s.candidates, s.kept, s.cap};
}

// The working folder's "data/" with the run's six views.
inline void write_views(const ratinglab::TempDir& dir, const movie_rmse::RmseRun& run) {
  ratinglab::make_dirs(dir / "data");
  rl::write_views(run.views, dir / "data/");
}

}  // namespace rmse_test
