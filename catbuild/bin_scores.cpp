#include "bin_scores.h"

#include <cstring>

#include "convert.h"
#include "parallel.h"

namespace cb {

namespace {

// Per movie, the count of member ratings (lane 0) and the weighted count of each
// rating value r (lane r) side by side, so a rating is one vector addition.
typedef uint32_t v8u __attribute__((vector_size(32)));
constexpr int lanes = 8;

__attribute__((always_inline)) inline void tally_members(const RatingLists& lists, const Model& model, int32_t c,
                   MemberWeight weight, int32_t prevtwice, int32_t rows, uint32_t* tally) {
  const uint16_t* um = lists.UMOVIE.data() - 1;
  const uint8_t* us = lists.USTARS.data() - 1;
  for (int32_t i = 1; i <= rows; ++i) {
    const int32_t u = model.MEMBERS(c, i);
    if (u == 0) continue;
    const uint32_t w = static_cast<uint32_t>(member_weight(weight, prevtwice, model.USERSCORE(u, c)));
    v8u add[6];
    for (int r = 1; r <= 5; ++r) {
      add[r] = v8u{1, 0, 0, 0, 0, 0, 0, 0};
      add[r][r] = w;
    }
    const uint32_t end = lists.last(u);
    for (uint32_t j = lists.first(u); j <= end; ++j) {
      uint32_t* at = tally + static_cast<std::size_t>(um[j]) * lanes;
      v8u t;
      std::memcpy(&t, at, sizeof t);
      t += add[us[j]];
      std::memcpy(at, &t, sizeof t);
    }
  }
}

__attribute__((target_clones("avx2", "default"))) void tally_members_fast(
    const RatingLists& lists, const Model& model, int32_t c, MemberWeight weight,
    int32_t prevtwice, int32_t rows, uint32_t* tally) {
  tally_members(lists, model, c, weight, prevtwice, rows, tally);
}

// The most weighted rating value of each movie among slots 1..rows of category c
// (ties to the lower value, compared as signed) and the number of member ratings of
// each movie. Independent per category.
void tally_category(const RatingLists& lists, const Model& model, int32_t c,
                    MemberWeight weight, int32_t prevtwice, int32_t rows,
                    std::vector<uint32_t>& tally, int32_t* count, uint8_t* best) {
  std::fill(tally.begin(), tally.end(), 0u);
  tally_members_fast(lists, model, c, weight, prevtwice, rows, tally.data());
  for (int32_t m = 1; m <= lists.NMOVIES; ++m) {
    const uint32_t* h = tally.data() + static_cast<std::size_t>(m) * lanes;
    int r = 1;
    for (int k = 2; k <= 5; ++k)
      if (static_cast<int32_t>(h[k]) > static_cast<int32_t>(h[r])) r = k;
    best[m] = static_cast<uint8_t>(r);
    count[m] = static_cast<int32_t>(h[0]);
  }
}

// The carried counts applied in category order: a movie's bin score is set where the
// count reaches past mincount.
void apply_tally(Model& model, int32_t nmovies, int32_t c, int32_t mincount, const int32_t* count,
                 const uint8_t* best) {
  for (int32_t m = 1; m <= nmovies; ++m) {
    model.MCOUNT(m) += count[m];
    if (model.MCOUNT(m) > mincount) {
      model.BINSCORE(c, m) = best[m];
      model.MCOUNT(m) = 0;
    }
  }
}

}  // namespace

int32_t member_weight(MemberWeight rule, int32_t prevtwice, int32_t s) {
  switch (rule) {
    case MemberWeight::none:
    case MemberWeight::one:
      return 1;
    case MemberWeight::prevtwice:
      return prevtwice - s;
    case MemberWeight::quartic: {
      // s x s as a 32-bit product.
      const int32_t ss =
          static_cast<int32_t>(static_cast<uint32_t>(s) * static_cast<uint32_t>(s));
      const long double t = (6250000 - static_cast<long double>(ss)) / 10000.0L;
      return rl::round_to_int(t * t / 100.0L);
    }
  }
  return 1;
}

void score_bins(const RatingLists& lists, Model& model, int32_t c, MemberWeight weight,
                int32_t prevtwice, int32_t mincount, int32_t rows) {
  const int32_t nmovies = lists.NMOVIES;
  std::vector<uint32_t> tally(static_cast<std::size_t>(nmovies + 1) * lanes);
  std::vector<int32_t> count(nmovies + 1, 0);
  std::vector<uint8_t> best(nmovies + 1, 0);
  tally_category(lists, model, c, weight, prevtwice, rows, tally, count.data(), best.data());
  apply_tally(model, nmovies, c, mincount, count.data(), best.data());
}

void score_bins_all(const RatingLists& lists, Model& model, MemberWeight weight,
                    int32_t prevtwice, int32_t mincount, const std::vector<int32_t>& rows) {
  const int32_t nmovies = lists.NMOVIES, ncat = model.NCAT;
  const int64_t stride = nmovies + 1;
  std::vector<int32_t> counts(static_cast<std::size_t>(ncat) * stride, 0);
  std::vector<uint8_t> best(static_cast<std::size_t>(ncat) * stride, 0);
  // The tallies run in parallel; the carry from category to category after, in order.
  std::vector<std::vector<uint32_t>> tally(rl::worker_count());
  rl::parallel_for(1, ncat, 1, [&](int64_t a, int64_t b, int worker) {
    auto& h = tally[worker];
    h.resize(static_cast<std::size_t>(stride) * lanes);
    for (int64_t c = a; c <= b; ++c)
      tally_category(lists, model, static_cast<int32_t>(c), weight, prevtwice, rows[c], h,
                     counts.data() + (c - 1) * stride, best.data() + (c - 1) * stride);
  });
  for (int32_t c = 1; c <= ncat; ++c)
    apply_tally(model, nmovies, c, mincount, counts.data() + (c - 1) * stride,
                best.data() + (c - 1) * stride);
}

}  // namespace cb
