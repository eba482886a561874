// Every user's score against every category in one pass over each user's ratings.
// For each movie and rating value the terms and counts of all categories lie side by
// side (movie-major), so a rating adds one row of bytes to the user's per-category
// accumulators. The sums are integers, so the result is exactly that of
// category_score for each pair.
#include <algorithm>
#include <cstring>
#include <vector>

#include "score_all.h"

// GCC 12's AVX-512 headers start some results from a deliberately undefined value.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include "measures.h"
#include "parallel.h"

namespace cb {

namespace {

constexpr int64_t users_per_chunk = 4096;

// A user's scores from the term sums and counts of each category; categories with the
// same sum and count (often: equal category values) share one root.
void finish_scores(const uint32_t* terms, const uint32_t* counts, int nc, int32_t minimum,
                   int32_t* o) {
  uint32_t last_term = 0, last_count = 0;
  int32_t last = no_data;
  for (int c = 0; c < nc; ++c) {
    if (counts[c] < static_cast<uint32_t>(minimum)) {
      o[c] = no_data;
      continue;
    }
    if (last == no_data || terms[c] != last_term || counts[c] != last_count) {
      last_term = terms[c];
      last_count = counts[c];
      last = rms_thousand(last_term, last_count);
    }
    o[c] = last;
  }
}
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
    finish_scores(sum, sum + NC, NC, minimum, out + (u - 1) * NC);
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

// AVX-512: per movie only the category values (one byte per category); a rating's
// terms and counts of 32 categories come from one byte lookup of the values in a
// table for the rating value (terms in the low half of the vector, counts in the high
// half). The sums as in the body above.
struct Lut512 {
  __m512i of[6];  // per rating value x: v -> term (low half), v -> counted (high half)
};

__attribute__((target("avx512bw"))) Lut512 lut512(const uint8_t (&term_of)[6][6],
                                                  const uint8_t (&counted_of)[6][6]) {
  Lut512 lut;
  for (int x = 0; x <= 5; ++x) {
    alignas(16) uint8_t t[16] = {}, n[16] = {};
    for (int v = 0; v <= 5 && x > 0; ++v) t[v] = term_of[x][v], n[v] = counted_of[x][v];
    const __m512i terms = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(t)));
    const __m256i counted = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(n)));
    lut.of[x] = _mm512_inserti64x4(terms, counted, 1);
  }
  return lut;
}

template <int NC>
__attribute__((target("avx512bw"))) void score_users_lut512(const RatingLists& lists,
                                                            const uint8_t* values,
                                                            const Lut512& lut, int block,
                                                            int32_t* out, int32_t minimum,
                                                            int64_t first, int64_t last) {
  constexpr int parts = NC / 32;
  const uint32_t chunk = static_cast<uint32_t>(block) * (65535 / 255);
  const uint16_t* um = lists.UMOVIE.data() - 1;
  const uint8_t* us = lists.USTARS.data() - 1;
  for (int64_t u = first; u <= last; ++u) {
    alignas(64) uint32_t terms[NC] = {}, counts[NC] = {};
    const uint32_t a = lists.first(u), b = lists.last(u);
    for (uint32_t start = a; start <= b; start += chunk) {
      const uint32_t stop = b - start >= chunk ? start + chunk - 1 : b;
      __m512i t16[parts], n16[parts];
      for (int p = 0; p < parts; ++p) t16[p] = n16[p] = _mm512_setzero_si512();
      for (uint32_t from = start; from <= stop; from += block) {
        const uint32_t to = stop - from >= static_cast<uint32_t>(block) ? from + block - 1 : stop;
        __m512i bytes[parts];
        for (int p = 0; p < parts; ++p) bytes[p] = _mm512_setzero_si512();
        for (uint32_t j = from; j <= to; ++j) {
          const uint8_t* row = values + static_cast<int64_t>(um[j]) * NC;
          const __m512i of = lut.of[us[j]];
          for (int p = 0; p < parts; ++p) {
            const __m512i v = _mm512_broadcast_i64x4(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32 * p)));
            bytes[p] = _mm512_add_epi8(bytes[p], _mm512_shuffle_epi8(of, v));
          }
        }
        for (int p = 0; p < parts; ++p) {
          t16[p] = _mm512_add_epi16(t16[p], _mm512_cvtepu8_epi16(_mm512_castsi512_si256(bytes[p])));
          n16[p] = _mm512_add_epi16(n16[p], _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(bytes[p], 1)));
        }
      }
      for (int p = 0; p < parts; ++p) {
        uint32_t* t = terms + 32 * p;
        uint32_t* n = counts + 32 * p;
        _mm512_store_si512(t, _mm512_add_epi32(_mm512_load_si512(t), _mm512_cvtepu16_epi32(_mm512_castsi512_si256(t16[p]))));
        _mm512_store_si512(t + 16, _mm512_add_epi32(_mm512_load_si512(t + 16), _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(t16[p], 1))));
        _mm512_store_si512(n, _mm512_add_epi32(_mm512_load_si512(n), _mm512_cvtepu16_epi32(_mm512_castsi512_si256(n16[p]))));
        _mm512_store_si512(n + 16, _mm512_add_epi32(_mm512_load_si512(n + 16), _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(n16[p], 1))));
      }
    }
    finish_scores(terms, counts, NC, minimum, out + (u - 1) * NC);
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

// The table kernel for 32 or 64 categories in the instruction set chosen.
template <int NC>
ScoreFn table_kernel(Kernel kernel) {
  return kernel_for<ScoreFn>(kernel, score_users_avx512<NC>, score_users_avx2<NC>,
                             score_users_plain<NC>);
}

// The lookup kernel: the category values of every movie (one byte per category) and
// the lookup tables of each rating value.
void score_by_lookup(const RatingLists& lists, int nc, const uint8_t* vals,
                     const uint8_t (&term_of)[6][6], const uint8_t (&counted_of)[6][6], int block,
                     int32_t* out, int32_t minimum) {
  const int32_t NMOVIES = lists.NMOVIES;
  std::vector<uint8_t> values(static_cast<std::size_t>(NMOVIES + 1) * nc, 0);
  for (int c = 0; c < nc; ++c)
    for (int32_t m = 1; m <= NMOVIES; ++m)
      values[static_cast<std::size_t>(m) * nc + c] = vals[static_cast<int64_t>(c) * NMOVIES + (m - 1)];
  Lut512 lut = lut512(term_of, counted_of);
  rl::parallel_for(1, lists.NUSERS, users_per_chunk, [&](int64_t a, int64_t b, int) {
    if (nc == 32)
      score_users_lut512<32>(lists, values.data(), lut, block, out, minimum, a, b);
    else
      score_users_lut512<64>(lists, values.data(), lut, block, out, minimum, a, b);
  });
}

}  // namespace

void score_all_users(const RatingLists& lists, int32_t ncat, ScoreRule rule,
                     const uint8_t* vals, int32_t* out, Kernel kernel) {
  const int nc = ncat;
  const int width = 2 * nc;
  const int32_t NMOVIES = lists.NMOVIES;
  // The term and count of each rating value x against each category value v.
  uint8_t term_of[6][6], counted_of[6][6];
  int largest = 1;  // largest byte a rating adds
  for (int x = 1; x <= 5; ++x)
    for (int v = 0; v <= 5; ++v) {
      int term, counted;
      score_term(rule, x, v, term, counted);
      term_of[x][v] = static_cast<uint8_t>(term);
      counted_of[x][v] = static_cast<uint8_t>(counted);
      largest = std::max(largest, term);
    }
  const int32_t minimum = score_minimum(rule);
  const int block = 255 / largest;
  if ((nc == 32 || nc == 64) && chosen(kernel) == Kernel::avx512) {
    score_by_lookup(lists, nc, vals, term_of, counted_of, block, out, minimum);
    return;
  }
  std::vector<uint8_t> table(static_cast<std::size_t>(NMOVIES + 1) * 5 * width, 0);
  rl::parallel_for(1, NMOVIES, 1024, [&](int64_t first, int64_t last, int) {
    for (int64_t m = first; m <= last; ++m)
      for (int x = 1; x <= 5; ++x) {
        uint8_t* row = table.data() + (m * 5 + (x - 1)) * width;
        for (int c = 0; c < nc; ++c) {
          const uint8_t v = vals[static_cast<int64_t>(c) * NMOVIES + (m - 1)];
          row[c] = term_of[x][v];
          row[nc + c] = counted_of[x][v];
        }
      }
  });
  const uint8_t* t = table.data();
  const ScoreFn wide = nc == 32 ? table_kernel<32>(kernel) : nc == 64 ? table_kernel<64>(kernel) : nullptr;
  rl::parallel_for(1, lists.NUSERS, users_per_chunk, [&](int64_t a, int64_t b, int) {
    if (wide)
      wide(lists, t, block, out, minimum, a, b);
    else
      score_users_any(lists, nc, t, out, minimum, a, b);
  });
}

}  // namespace cb
