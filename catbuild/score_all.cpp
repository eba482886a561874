// Every user's score against every category in one pass over each user's ratings.
// For each movie and rating value the terms and counts of all categories lie side by
// side (movie-major), so a rating adds one row of bytes to the user's per-category
// accumulators. The sums are integers, so the result is exactly that of
// category_score for each pair.
#include <algorithm>
#include <cstring>
#include <vector>

#include "score_all.h"

#include "measures.h"
#include "parallel.h"

namespace cb {

namespace {

constexpr int64_t users_per_chunk = 4096;
typedef uint8_t v64b __attribute__((vector_size(64)));
typedef uint16_t v32h __attribute__((vector_size(64)));

// A user's terms and counts are added as bytes over a block of `block` ratings (no
// byte sum can pass 255), the blocks as 16-bit sums of even and odd bytes over a chunk
// (no sum can pass 65535), the chunks as 32-bit sums. NC categories (a multiple of 32):
// a row is NC terms then NC counts, 2 NC / 64 vectors.
template <int NC>
__attribute__((always_inline)) inline void score_users_body(const RatingLists& lists,
                                                            const uint8_t* table, int block,
                                                            int32_t* out, int32_t minimum,
                                                            int64_t first, int64_t last) {
  constexpr int width = 2 * NC, parts = width / 64;
  const uint32_t chunk = static_cast<uint32_t>(block) * (65535 / 255);
  const uint16_t* um = lists.UMOVIE.data() - 1;  // 1-based
  const uint8_t* us = lists.USTARS.data() - 1;
  for (int64_t u = first; u <= last; ++u) {
    uint32_t sum[width] = {};  // terms of each category, then counts
    const uint32_t a = lists.first(u), b = lists.last(u);
    for (uint32_t start = a; start <= b; start += chunk) {
      const uint32_t stop = b - start >= chunk ? start + chunk - 1 : b;
      v32h even[parts] = {}, odd[parts] = {};
      for (uint32_t from = start; from <= stop; from += block) {
        const uint32_t to = stop - from >= static_cast<uint32_t>(block) ? from + block - 1 : stop;
        v64b bytes[parts] = {};
        for (uint32_t j = from; j <= to; ++j) {
          const uint8_t* row = table + (static_cast<int64_t>(um[j]) * 5 + (us[j] - 1)) * width;
          for (int p = 0; p < parts; ++p) {
            v64b r;
            std::memcpy(&r, row + 64 * p, 64);
            bytes[p] += r;
          }
        }
        for (int p = 0; p < parts; ++p) {
          const v32h pairs = (v32h)bytes[p];
          even[p] += pairs & 0xff;
          odd[p] += pairs >> 8;
        }
      }
      for (int p = 0; p < parts; ++p)
        for (int i = 0; i < 32; ++i) sum[64 * p + 2 * i] += even[p][i], sum[64 * p + 2 * i + 1] += odd[p][i];
    }
    int32_t* o = out + (u - 1) * NC;
    for (int c = 0; c < NC; ++c)
      o[c] = sum[NC + c] < static_cast<uint32_t>(minimum) ? no_data : rms_thousand(sum[c], sum[NC + c]);
  }
}

// Any other category count, one category at a time.
void score_users_any(const RatingLists& lists, int nc, const uint8_t* table, int32_t* out,
                     int32_t minimum, int64_t first, int64_t last) {
  const int width = 2 * nc;
  for (int64_t u = first; u <= last; ++u)
    for (int c = 0; c < nc; ++c) {
      uint32_t s = 0, n = 0;
      for (uint32_t j = lists.first(u); j <= lists.last(u); ++j) {
        const uint8_t* row =
            table + (static_cast<int64_t>(lists.UMOVIE(j)) * 5 + (lists.USTARS(j) - 1)) * width;
        s += row[c];
        n += row[nc + c];
      }
      out[(u - 1) * nc + c] = n < static_cast<uint32_t>(minimum) ? no_data : rms_thousand(s, n);
    }
}

using ScoreFn = void (*)(const RatingLists&, const uint8_t*, int, int32_t*, int32_t, int64_t,
                        int64_t);

template <int NC>
__attribute__((target("avx512bw"))) void score_users_avx512(const RatingLists& lists,
                                                            const uint8_t* table, int block,
                                                            int32_t* out, int32_t minimum,
                                                            int64_t first, int64_t last) {
  score_users_body<NC>(lists, table, block, out, minimum, first, last);
}
template <int NC>
__attribute__((target("avx2"))) void score_users_avx2(const RatingLists& lists,
                                                      const uint8_t* table, int block,
                                                      int32_t* out, int32_t minimum,
                                                      int64_t first, int64_t last) {
  score_users_body<NC>(lists, table, block, out, minimum, first, last);
}
template <int NC>
void score_users_plain(const RatingLists& lists, const uint8_t* table, int block, int32_t* out,
                       int32_t minimum, int64_t first, int64_t last) {
  score_users_body<NC>(lists, table, block, out, minimum, first, last);
}

// The widest instruction set the machine runs, for 32 or 64 categories.
template <int NC>
ScoreFn score_kernel() {
  if (__builtin_cpu_supports("avx512bw")) return score_users_avx512<NC>;
  if (__builtin_cpu_supports("avx2")) return score_users_avx2<NC>;
  return score_users_plain<NC>;
}

}  // namespace

void score_all_users(const RatingLists& lists, int32_t ncat, ScoreRule rule,
                     const uint8_t* vals, int32_t* out) {
  const int nc = ncat;
  const int width = 2 * nc;
  const int32_t NMOVIES = lists.NMOVIES;
  std::vector<uint8_t> table(static_cast<std::size_t>(NMOVIES + 1) * 5 * width, 0);
  int largest = 1;  // largest byte a rating adds
  for (int32_t m = 1; m <= NMOVIES; ++m)
    for (int x = 1; x <= 5; ++x) {
      uint8_t* row = table.data() + (static_cast<int64_t>(m) * 5 + (x - 1)) * width;
      for (int c = 0; c < nc; ++c) {
        int term, counted;
        score_term(rule, x, vals[static_cast<int64_t>(c) * NMOVIES + (m - 1)], term, counted);
        row[c] = static_cast<uint8_t>(term);
        row[nc + c] = static_cast<uint8_t>(counted);
        largest = std::max(largest, term);
      }
    }
  const int32_t minimum = score_minimum(rule);
  const uint8_t* t = table.data();
  const int block = 255 / largest;
  const ScoreFn wide = nc == 32 ? score_kernel<32>() : nc == 64 ? score_kernel<64>() : nullptr;
  rl::parallel_for(1, lists.NUSERS, users_per_chunk, [&](int64_t a, int64_t b, int) {
    if (wide)
      wide(lists, t, block, out, minimum, a, b);
    else
      score_users_any(lists, nc, t, out, minimum, a, b);
  });
}

}  // namespace cb
