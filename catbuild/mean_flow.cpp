// Mean-based category statistics: per category and movie the members' mean rating and
// the spread of all ratings around it, per user and category the mean of the category
// means and the category score.
#include "mean_flow.h"

#include <cmath>
#include <vector>

#include "console.h"
#include "convert.h"
#include "measures.h"
#include "model_files.h"
#include "parallel.h"
#include "print.h"
#include "score_all.h"

namespace cb {

namespace {

// Members' mean rating x 1000 of every movie of category c.
void category_means(const RatingLists& lists, Model& model, int32_t c,
                    std::vector<int32_t>& mcount, std::vector<int32_t>& msum) {
  const uint16_t* um = lists.UMOVIE.data() - 1;
  const uint8_t* us = lists.USTARS.data() - 1;
  for (int32_t i = 1; i <= model.NSLOT; ++i) {
    const int32_t u = model.MEMBERS(c, i);
    if (u == 0) continue;
    const uint32_t end = lists.last(u);
    for (uint32_t j = lists.first(u); j <= end; ++j) {
      ++mcount[um[j]];
      msum[um[j]] += us[j];
    }
  }
  for (int32_t m = 1; m <= lists.NMOVIES; ++m) {
    if (mcount[m] == 0) continue;
    model.MOVBIN(c, m) = static_cast<uint16_t>(
        rl::round_to_int(static_cast<long double>(msum[m]) * 1000 / mcount[m]));
    mcount[m] = msum[m] = 0;
  }
}

// UBIN of users first..last from the movie-major copy of MOVBIN.
template <int NC>
__attribute__((always_inline)) inline void user_means_body(const RatingLists& lists,
                                                           Model& model,
                                                           const uint16_t* movbin_t,
                                                           int64_t first, int64_t last) {
  const int32_t* uend = lists.UEND.data();
  const uint16_t* um = lists.UMOVIE.data() - 1;
  for (int64_t u = first; u <= last; ++u) {
    uint32_t s[NC] = {};
    uint32_t n[NC] = {};
    const uint32_t end = static_cast<uint32_t>(uend[u]);
    for (uint32_t j = static_cast<uint32_t>(uend[u - 1]) + 1; j <= end; ++j) {
      const uint16_t* row = movbin_t + static_cast<int64_t>(um[j]) * NC;
      for (int c = 0; c < NC; ++c) {
        s[c] += row[c];
        n[c] += row[c] != 0 ? 1u : 0u;
      }
    }
    uint16_t* o = &model.UBIN(u, 1);
    for (int c = 0; c < NC; ++c)
      o[c] = n[c] == 0 ? 0
                       : static_cast<uint16_t>(
                             rl::round_to_int(static_cast<long double>(s[c]) / n[c]));
  }
}

__attribute__((target_clones("avx2", "default"))) void user_means_32(
    const RatingLists& lists, Model& model, const uint16_t* movbin_t, int64_t first,
    int64_t last) {
  user_means_body<32>(lists, model, movbin_t, first, last);
}

// UBIN of users first..last, any category count.
void user_means_any(const RatingLists& lists, Model& model, int64_t first, int64_t last) {
  for (int64_t u = first; u <= last; ++u)
    for (int32_t c = 1; c <= model.NCAT; ++c) {
      uint32_t s = 0, n = 0;
      for (uint32_t j = lists.first(u); j <= lists.last(u); ++j)
        if (const uint16_t v = model.MOVBIN(c, lists.UMOVIE(j)); v != 0) s += v, ++n;
      model.UBIN(u, c) =
          n == 0 ? 0 : static_cast<uint16_t>(rl::round_to_int(static_cast<long double>(s) / n));
    }
}

// Spread. Every user's rating of a movie with a category mean adds its rounded squared
// deviation, so the per-movie sums follow from how often each rating value occurs.
// (The deviation term is never within 1/10000 of a half, so rounding each addition
// equals adding the rounded term.)
void spreads(const RatingLists& lists, Model& model) {
  const int32_t NMOVIES = lists.NMOVIES;
  std::vector<int32_t> stars(static_cast<std::size_t>(NMOVIES + 1) * 6, 0);
  for (int64_t j = 1; j <= lists.NRATINGS; ++j)
    ++stars[static_cast<std::size_t>(lists.UMOVIE(j)) * 6 + lists.USTARS(j)];
  for (int32_t c = 1; c <= model.NCAT; ++c)
    for (int32_t m = 1; m <= NMOVIES; ++m) {
      const uint16_t v = model.MOVBIN(c, m);
      int32_t sqsum = 0, count = 0;
      if (v != 0)
        for (int x = 1; x <= 5; ++x) {
          const int32_t k = stars[static_cast<std::size_t>(m) * 6 + x];
          if (k == 0) continue;
          const double t =
              static_cast<double>((10.0L * x - v / 100.0L) * (10.0L * x - v / 100.0L));
          sqsum += k * rl::round_to_int(t);
          count += k;
        }
      model.MOVSPREAD(c, m) =
          count == 0 ? 65535
                     : static_cast<uint16_t>(rl::round_to_int(
                           std::sqrt(static_cast<long double>(sqsum) /
                                     (static_cast<long double>(count) * 100)) *
                           1000.0L));
    }
}

}  // namespace

void category_statistics_all(const Config& cfg, const RatingLists& lists, Model& model) {
  const int32_t NCAT = model.NCAT, NMOVIES = lists.NMOVIES;
  model.MOVBIN.dim(1, NCAT, 1, NMOVIES);
  model.MOVSPREAD.dim(1, NCAT, 1, NMOVIES);
  model.UBIN.dim(1, lists.NUSERS, 1, NCAT);
  model.USERSCORE.dim(1, lists.NUSERS, 1, NCAT);
  // 1. Means, every category at once.
  std::vector<std::vector<int32_t>> mcount(rl::worker_count()), msum(rl::worker_count());
  rl::parallel_for(1, NCAT, 1, [&](int64_t a, int64_t b, int worker) {
    mcount[worker].resize(NMOVIES + 1, 0);
    msum[worker].resize(NMOVIES + 1, 0);
    for (int64_t c = a; c <= b; ++c)
      category_means(lists, model, static_cast<int32_t>(c), mcount[worker], msum[worker]);
  });
  // 2. Progress of every category.
  for (int32_t c = 1; c <= NCAT; ++c) {
    rl::console_locate(5, 1);
    rl::integer_item(0, c);
    rl::text_item(0, cfg.progress_text, rl::line_end);
  }
  // 3. Scores against the rounded means.
  std::vector<uint8_t> vals(static_cast<std::size_t>(NCAT) * NMOVIES);
  for (int32_t c = 1; c <= NCAT; ++c)
    for (int32_t m = 1; m <= NMOVIES; ++m)
      vals[static_cast<std::size_t>(c - 1) * NMOVIES + (m - 1)] =
          static_cast<uint8_t>(category_value(model, cfg.score, c, m));
  score_all_users(lists, NCAT, cfg.score, vals.data(), model.USERSCORE.data());
  // 4. User means of the category means.
  std::vector<uint16_t> movbin_t(static_cast<std::size_t>(NMOVIES + 1) * NCAT, 0);
  for (int32_t c = 1; c <= NCAT; ++c)
    for (int32_t m = 1; m <= NMOVIES; ++m)
      movbin_t[static_cast<std::size_t>(m) * NCAT + (c - 1)] = model.MOVBIN(c, m);
  rl::parallel_for(1, lists.NUSERS, 4096, [&](int64_t a, int64_t b, int) {
    if (NCAT == 32)
      user_means_32(lists, model, movbin_t.data(), a, b);
    else
      user_means_any(lists, model, a, b);
  });
  // 5. Spread.
  spreads(lists, model);
}

void run_mean_flow(Builder& b) {
  Model& model = b.model;
  model.NCAT = b.cfg.ncat;
  model.resize_members(rl::round_to_int(b.lists.NUSERS / 4.0L));
  read_members(b, model);
  category_statistics_all(b.cfg, b.lists, model);
  write_mean_statistics(b, model);
  rl::text_item(0, "Done!", rl::line_end);
}

}  // namespace cb
