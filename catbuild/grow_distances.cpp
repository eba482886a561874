// The sampled members' ratings are spread into one movie-major table (16 bytes per
// movie, one byte per sampled member, 0 = not looked at), so each candidate's
// distances come from one pass over its own list. Common counts and sums are
// integers, so every distance equals member_distance of the pair.
#include "grow_distances.h"

#include <cmath>
#include <cstring>

#include "measures.h"
#include "parallel.h"

namespace cb {

namespace {

constexpr int lanes = 16;
typedef uint8_t v16b __attribute__((vector_size(16)));
typedef int16_t v16s __attribute__((vector_size(32)));
constexpr int flush_every = 2048;  // 16-bit sums hold 2048 terms of at most 25
constexpr int rms_n = 256, rms_sum = 25 * 255 + 1;
constexpr int64_t users_per_chunk = 4096;

struct Pass {
  const RatingLists& lists;
  const uint8_t* table;
  const uint16_t* rms;
  int s;
  const int32_t* mark;
  int32_t attempt;
  float excluded;
  bool bucket;
  uint16_t miss;  // term of a candidate rating other than 1 (one-star rules)
  float* dist;
};

int32_t rms_cached(const uint16_t* rms, uint32_t sum, uint32_t n) {
  if (n < rms_n && sum < rms_sum) return rms[n * rms_sum + sum];
  return rms_thousand(sum, n);
}

// dist[u] of one user from the common counts and sums of each sampled member.
float ranked_value(const Pass& p, const uint32_t* tc, const uint32_t* ts) {
  float sum = 0.0f;
  int32_t k = 0;
  for (int q = 0; q < p.s; ++q) {
    if (tc[q] == 0) continue;
    int32_t d = rms_cached(p.rms, ts[q], tc[q]);
    // The product as a 32-bit integer, the addition rounded to single precision.
    sum = static_cast<float>(static_cast<double>(sum) + static_cast<double>(d * d));
    ++k;
  }
  if (k == 0) return p.excluded;
  if (p.bucket) return static_cast<float>(std::floor(std::sqrt(static_cast<long double>(sum) / k)));
  if (sum == 0.0f) return p.excluded;
  return static_cast<float>(std::sqrt((static_cast<long double>(sum) - 1) / k));
}

// Distances of users first..last to the sampled members in the table.
template <bool ones_only>
__attribute__((always_inline)) inline void distance_body(const Pass& p, int64_t first,
                                                         int64_t last) {
  const int32_t* uend = p.lists.UEND.data();
  const uint16_t* um = p.lists.UMOVIE.data() - 1;
  const uint8_t* us = p.lists.USTARS.data() - 1;
  for (int64_t u = first; u <= last; ++u) {
    if (p.mark[u] == p.attempt) {
      p.dist[u] = p.excluded;
      continue;
    }
    v16s cnt = {}, sm = {};
    uint32_t tc[lanes] = {}, ts[lanes] = {};
    const uint32_t end = static_cast<uint32_t>(uend[u]);
    int k = 0;
    for (uint32_t j = static_cast<uint32_t>(uend[u - 1]) + 1; j <= end; ++j) {
      v16b raw;
      std::memcpy(&raw, p.table + static_cast<int64_t>(um[j]) * lanes, lanes);
      const v16s x = __builtin_convertvector(raw, v16s);
      const int16_t y = us[j];
      if (ones_only) {
        cnt += x;
        const int16_t t = static_cast<int16_t>(y != 1 ? p.miss : 0);
        sm += x * t;
      } else {
        const v16s on = x != 0;  // -1 where the member rated the movie
        const v16s d = x - y;
        cnt -= on;
        sm += (d * d) & on;
      }
      if (++k == flush_every) {
        k = 0;
        for (int q = 0; q < lanes; ++q)
          tc[q] += static_cast<uint16_t>(cnt[q]), ts[q] += static_cast<uint16_t>(sm[q]);
        cnt = v16s{};
        sm = v16s{};
      }
    }
    for (int q = 0; q < lanes; ++q)
      tc[q] += static_cast<uint16_t>(cnt[q]), ts[q] += static_cast<uint16_t>(sm[q]);
    p.dist[u] = ranked_value(p, tc, ts);
  }
}

__attribute__((target_clones("avx2", "default"))) void distances_ones(const Pass& p,
                                                                       int64_t first,
                                                                       int64_t last) {
  distance_body<true>(p, first, last);
}
__attribute__((target_clones("avx2", "default"))) void distances_all(const Pass& p,
                                                                      int64_t first,
                                                                      int64_t last) {
  distance_body<false>(p, first, last);
}

}  // namespace

void sample_distances(const RatingLists& lists, DistanceRule rule, GrowVariant variant,
                      const int32_t* sample_users, int s, const int32_t* mark, int32_t attempt,
                      float* dist, DistanceScratch& scratch) {
  if (scratch.rms.empty()) {
    scratch.rms.assign(static_cast<std::size_t>(rms_n) * rms_sum, 0);
    for (uint32_t n = 1; n < rms_n; ++n)
      for (uint32_t v = 0; v < rms_sum; ++v)
        scratch.rms[n * rms_sum + v] = static_cast<uint16_t>(rms_thousand(v, n));
  }
  const bool ones_only = rule != DistanceRule::all_sq;
  auto& table = scratch.table;
  table.assign(static_cast<std::size_t>(lists.NMOVIES + 1) * lanes, 0);
  // Spread the sampled members' ratings into the table.
  for (int q = 0; q < s; ++q) {
    const int32_t a = sample_users[q];
    for (uint32_t j = lists.first(a); j <= lists.last(a); ++j) {
      const uint8_t x = lists.USTARS(j);
      if (ones_only && x != 1) continue;
      table[static_cast<std::size_t>(lists.UMOVIE(j)) * lanes + q] = x;
    }
  }
  const Pass p{lists,   table.data(),       scratch.rms.data(),
               s,       mark,               attempt,
               excluded_value(variant),     variant == GrowVariant::bucket,
               static_cast<uint16_t>(rule == DistanceRule::ones_25 ? 25 : 1), dist};
  rl::parallel_for(1, lists.NUSERS, users_per_chunk, [&](int64_t a, int64_t b, int) {
    if (ones_only)
      distances_ones(p, a, b);
    else
      distances_all(p, a, b);
  });
}

}  // namespace cb
