// The sampled members of every category of a batch are spread into one movie-major
// table: per movie one byte per sampled member ("lane"), 0 = not looked at. A user's
// common count and term sum against every lane then come from one pass over the
// user's own list, a whole vector of lanes at a time. Counts and sums are integers, so
// every distance equals member_distance of the pair; the per-sample sum of squares is
// then added in sample order in single precision, as the pairwise route does.
//
// Per lane and candidate rating y the kernels count the common movies and add the
// term: (x - y)^2 for every member rating x (all-ratings rule), or, for the one-star
// rules (whose table holds only the members' one-star ratings, as 1), the number of
// common movies the candidate did not rate 1; that count times 1 or 25 is the sum.
// The wide kernels add bytes (a 16-entry lookup gives the squares) and widen the
// byte sums before they can overflow.
#include "grow_lanes.h"

// GCC 12's AVX-512 headers start some results from a deliberately undefined value.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "measures.h"
#include "parallel.h"

namespace cb {

namespace {

constexpr int group_lanes = 64;  // lanes of a group's table row
// Lane distances of small common counts are looked up: rms_thousand for counts n
// below rms_n and units t (the sum, at most 16 n; or the count of terms, at most n),
// stored row after row (n = 0, 1, ...), each row as long as t can be.
constexpr uint32_t rms_n_ones = 256, rms_n_all = 128;
constexpr uint32_t rms_row(bool ones_only, uint32_t n) {
  return ones_only ? n * (n + 1) / 2 : 8 * n * (n - 1) + n;
}
constexpr int64_t users_per_chunk = 2048;
// Users taken through every group before the next ones: their lists stay in the cache
// while each group's table is read.
constexpr int64_t users_per_turn = 512;

// Consecutive samples whose lanes fit one row of 64; their own movie-major table, so
// the table a turn reads stays small.
struct LaneGroup {
  std::size_t first = 0, last = 0;  // samples first..last of the batch
  const uint8_t* table = nullptr;   // [m * 64 + lane]
};

struct Pass {
  const RatingLists& lists;
  const std::vector<SampleLanes>& batch;
  std::vector<int> offset;  // first lane of each sample within its group
  std::vector<LaneGroup> groups;
  bool ones_only;
  uint32_t miss;            // term of a candidate rating other than 1 (one-star rules)
  const uint16_t* rms;      // rms_thousand(sum, n) at rms_row(n) + t
  float excluded;
  bool bucket;
};

// --- the value a user is ranked by ----------------------------------------------------

int32_t lane_distance(const Pass& p, uint32_t n, uint32_t t) {
  if (p.ones_only) {
    if (n < rms_n_ones) return p.rms[rms_row(true, n) + t];
    return rms_thousand(p.miss * t, n);
  }
  if (n < rms_n_all) return p.rms[rms_row(false, n) + t];
  return rms_thousand(t, n);
}

// The ranked value of a sample from its lanes' distances, 0 for a lane without common
// movies (d) and the number of lanes with common movies (k).
float ranked_value(const Pass& p, int s, const int32_t* d, int32_t k) {
  if (k == 0) return p.excluded;
  int64_t total = 0;
  int32_t largest = 0;
  for (int q = 0; q < s; ++q) {
    total += static_cast<int64_t>(d[q]) * d[q];
    largest = std::max(largest, d[q]);
  }
  // The squares (each a 32-bit product) added in sample order, each addition rounded to
  // single precision: below 2^24 every partial sum is a whole float, so the sum is the
  // exact one. An empty lane adds 0, which leaves every partial sum as it is.
  float sum = static_cast<float>(total);
  if (total >= (1 << 24)) {
    sum = 0.0f;
    if (largest < 4096) {
      // Squares below 2^24 are whole floats, and a float sum is the exact sum rounded
      // once, as the double sum rounded to single precision is.
      for (int q = 0; q < s; ++q) sum += static_cast<float>(d[q] * d[q]);
    } else {
      for (int q = 0; q < s; ++q)
        sum = static_cast<float>(static_cast<double>(sum) + static_cast<double>(d[q] * d[q]));
    }
  }
  if (p.bucket) return bucket_value(sum, k);
  if (sum == 0.0f) return p.excluded;
  return single_root(static_cast<double>(sum) - 1, static_cast<uint32_t>(k));
}

// Every lane's distance (the table's entry for no common movies is 0).
void lane_distances(const Pass& p, const uint32_t* tc, const uint32_t* ts, int lanes, int32_t* d) {
  for (int q = 0; q < lanes; ++q) d[q] = lane_distance(p, tc[q], ts[q]);
}

int group_lanes_used(const Pass& p, const LaneGroup& group) {
  return p.offset[group.last] + p.batch[group.last].s;
}

// Each sample's value from its lanes' distances.
void finish_samples(const Pass& p, const LaneGroup& group, int64_t u, const uint32_t* tc,
                    const int32_t* d) {
  for (std::size_t b = group.first; b <= group.last; ++b) {
    const SampleLanes& sample = p.batch[b];
    if (in_set(sample.excluded, u)) {
      sample.dist[u] = p.excluded;
      continue;
    }
    const int at = p.offset[b];
    int32_t k = 0;
    for (int q = at; q < at + sample.s; ++q) k += tc[q] != 0;
    sample.dist[u] = ranked_value(p, sample.s, d + at, k);
  }
}

void finish_group(const Pass& p, const LaneGroup& group, int64_t u, const uint32_t* tc,
                  const uint32_t* ts) {
  int32_t d[group_lanes];
  lane_distances(p, tc, ts, group_lanes_used(p, group), d);
  finish_samples(p, group, u, tc, d);
}

// Rating positions first..last in chunks whose 16-bit sums cannot overflow, each in
// blocks whose byte sums cannot (terms of at most 16, or counts of 1).
template <bool ones_only>
constexpr uint32_t byte_block = ones_only ? 255 : 15;
template <bool ones_only>
constexpr uint32_t word_chunk = byte_block<ones_only> * (ones_only ? 256 : 272);

// --- AVX-512: 64 lanes to a vector ----------------------------------------------------

struct Lut512 {
  __m512i square[6];  // per candidate rating y: x -> (x - y)^2, 0 -> 0
  __m512i other[6];   // per candidate rating y: all ones where y is not 1
};

// Counts and sums of a group's 64 lanes (G = 1 vector) over rating positions
// first..last, stored to tc and ts.
template <bool ones_only, int G>
__attribute__((target("avx512bw"), always_inline)) inline void tally_512(
    const Pass& p, const Lut512& lut, const uint8_t* base, uint32_t first, uint32_t last,
    uint32_t* tc, uint32_t* ts) {
  uint32_t* oc = tc;
  uint32_t* os = ts;
  if (first > last) {
    std::memset(oc, 0, sizeof(uint32_t) * 64 * G);
    std::memset(os, 0, sizeof(uint32_t) * 64 * G);
    return;
  }
  const uint16_t* um = p.lists.UMOVIE.data() - 1;
  const uint8_t* us = p.lists.USTARS.data() - 1;
  const __m512i one = _mm512_set1_epi8(1);
  for (uint32_t start = first; start <= last; start += word_chunk<ones_only>) {
    const uint32_t stop = last - start >= word_chunk<ones_only> ? start + word_chunk<ones_only> - 1 : last;
    __m512i c16[2 * G], s16[2 * G];
    for (int i = 0; i < 2 * G; ++i) c16[i] = s16[i] = _mm512_setzero_si512();
    for (uint32_t b = start; b <= stop; b += byte_block<ones_only>) {
      const uint32_t e = stop - b >= byte_block<ones_only> ? b + byte_block<ones_only> - 1 : stop;
      __m512i c8[G], s8[G];
      for (int g = 0; g < G; ++g) c8[g] = s8[g] = _mm512_setzero_si512();
      for (uint32_t j = b; j <= e; ++j) {
        const uint8_t* row = base + static_cast<int64_t>(um[j]) * group_lanes;
        if (ones_only) {
          const __m512i other = lut.other[us[j]];  // a load, not a broadcast
          for (int g = 0; g < G; ++g) {
            const __m512i x = _mm512_loadu_si512(row + 64 * g);
            c8[g] = _mm512_add_epi8(c8[g], x);
            s8[g] = _mm512_add_epi8(s8[g], _mm512_and_si512(x, other));
          }
        } else {
          const __m512i square = lut.square[us[j]];
          for (int g = 0; g < G; ++g) {
            const __m512i x = _mm512_loadu_si512(row + 64 * g);
            c8[g] = _mm512_add_epi8(c8[g], _mm512_min_epu8(x, one));
            s8[g] = _mm512_add_epi8(s8[g], _mm512_shuffle_epi8(square, x));
          }
        }
      }
      for (int g = 0; g < G; ++g) {
        c16[2 * g] = _mm512_add_epi16(c16[2 * g], _mm512_cvtepu8_epi16(_mm512_castsi512_si256(c8[g])));
        c16[2 * g + 1] = _mm512_add_epi16(c16[2 * g + 1], _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(c8[g], 1)));
        s16[2 * g] = _mm512_add_epi16(s16[2 * g], _mm512_cvtepu8_epi16(_mm512_castsi512_si256(s8[g])));
        s16[2 * g + 1] = _mm512_add_epi16(s16[2 * g + 1], _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(s8[g], 1)));
      }
    }
    for (int i = 0; i < 2 * G; ++i) {
      const __m512i c_lo = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(c16[i]));
      const __m512i c_hi = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(c16[i], 1));
      const __m512i s_lo = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(s16[i]));
      const __m512i s_hi = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(s16[i], 1));
      uint32_t* c = oc + 32 * i;
      uint32_t* s = os + 32 * i;
      if (start == first) {
        _mm512_storeu_si512(c, c_lo), _mm512_storeu_si512(c + 16, c_hi);
        _mm512_storeu_si512(s, s_lo), _mm512_storeu_si512(s + 16, s_hi);
      } else {
        _mm512_storeu_si512(c, _mm512_add_epi32(_mm512_loadu_si512(c), c_lo));
        _mm512_storeu_si512(c + 16, _mm512_add_epi32(_mm512_loadu_si512(c + 16), c_hi));
        _mm512_storeu_si512(s, _mm512_add_epi32(_mm512_loadu_si512(s), s_lo));
        _mm512_storeu_si512(s + 16, _mm512_add_epi32(_mm512_loadu_si512(s + 16), s_hi));
      }
    }
  }
}

// lane_distances, 16 lanes at a time: the table entries gathered, the rare large
// counts computed one by one.
__attribute__((target("avx512bw"), always_inline)) inline void lane_distances_512(
    const Pass& p, const uint32_t* tc, const uint32_t* ts, int32_t* d) {
  const __m512i rms_n = _mm512_set1_epi32(static_cast<int>(p.ones_only ? rms_n_ones : rms_n_all));
  const __m512i low16 = _mm512_set1_epi32(0xFFFF);
  for (int v = 0; v < group_lanes / 16; ++v) {
    const __m512i n = _mm512_loadu_si512(tc + 16 * v), t = _mm512_loadu_si512(ts + 16 * v);
    const __mmask16 small = _mm512_cmplt_epu32_mask(n, rms_n);
    const __m512i row =
        p.ones_only ? _mm512_srli_epi32(_mm512_mullo_epi32(n, _mm512_add_epi32(n, _mm512_set1_epi32(1))), 1)
                    : _mm512_add_epi32(_mm512_slli_epi32(_mm512_mullo_epi32(n, _mm512_sub_epi32(n, _mm512_set1_epi32(1))), 3), n);
    const __m512i got = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), small,
                                                    _mm512_add_epi32(row, t), p.rms, 2);
    _mm512_storeu_si512(d + 16 * v, _mm512_and_si512(got, low16));
    for (unsigned large = static_cast<uint16_t>(~small); large != 0; large &= large - 1) {
      const int q = 16 * v + __builtin_ctz(large);
      d[q] = lane_distance(p, tc[q], ts[q]);
    }
  }
}

template <bool ones_only>
__attribute__((target("avx512bw"))) void users_avx512(const Pass& p, int64_t first, int64_t last,
                                                      uint32_t* tc, uint32_t* ts) {
  Lut512 lut;
  for (int y = 0; y <= 5; ++y) {
    alignas(16) uint8_t t[16] = {};
    for (int x = 1; x <= 5 && y > 0; ++x) t[x] = static_cast<uint8_t>((x - y) * (x - y));
    lut.square[y] = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(t)));
    lut.other[y] = _mm512_set1_epi8(y != 1 ? -1 : 0);
  }
  for (int64_t a = first; a <= last; a += users_per_turn)
    for (const LaneGroup& group : p.groups)
      for (int64_t u = a; u <= std::min(last, a + users_per_turn - 1); ++u) {
        tally_512<ones_only, 1>(p, lut, group.table, p.lists.first(u), p.lists.last(u), tc, ts);
        alignas(64) int32_t d[group_lanes];
        lane_distances_512(p, tc, ts, d);
        finish_samples(p, group, u, tc, d);
      }
}

// --- AVX2: 32 lanes to a vector -------------------------------------------------------

// Counts and sums of a group's 64 lanes (G = 2 vectors) over rating positions
// first..last, stored to tc and ts.
template <bool ones_only, int G>
__attribute__((target("avx2"), always_inline)) inline void tally_256(
    const Pass& p, const __m256i* square_lut, const uint8_t* base, uint32_t first,
    uint32_t last, uint32_t* tc, uint32_t* ts) {
  uint32_t* oc = tc;
  uint32_t* os = ts;
  if (first > last) {
    std::memset(oc, 0, sizeof(uint32_t) * 32 * G);
    std::memset(os, 0, sizeof(uint32_t) * 32 * G);
    return;
  }
  const uint16_t* um = p.lists.UMOVIE.data() - 1;
  const uint8_t* us = p.lists.USTARS.data() - 1;
  const __m256i one = _mm256_set1_epi8(1);
  for (uint32_t start = first; start <= last; start += word_chunk<ones_only>) {
    const uint32_t stop = last - start >= word_chunk<ones_only> ? start + word_chunk<ones_only> - 1 : last;
    __m256i c16[2 * G], s16[2 * G];
    for (int i = 0; i < 2 * G; ++i) c16[i] = s16[i] = _mm256_setzero_si256();
    for (uint32_t b = start; b <= stop; b += byte_block<ones_only>) {
      const uint32_t e = stop - b >= byte_block<ones_only> ? b + byte_block<ones_only> - 1 : stop;
      __m256i c8[G], s8[G];
      for (int g = 0; g < G; ++g) c8[g] = s8[g] = _mm256_setzero_si256();
      for (uint32_t j = b; j <= e; ++j) {
        const uint8_t* row = base + static_cast<int64_t>(um[j]) * group_lanes;
        if (ones_only) {
          const __m256i other = _mm256_set1_epi8(us[j] != 1 ? -1 : 0);
          for (int g = 0; g < G; ++g) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32 * g));
            c8[g] = _mm256_add_epi8(c8[g], x);
            s8[g] = _mm256_add_epi8(s8[g], _mm256_and_si256(x, other));
          }
        } else {
          const __m256i square = square_lut[us[j]];
          for (int g = 0; g < G; ++g) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32 * g));
            c8[g] = _mm256_add_epi8(c8[g], _mm256_min_epu8(x, one));
            s8[g] = _mm256_add_epi8(s8[g], _mm256_shuffle_epi8(square, x));
          }
        }
      }
      for (int g = 0; g < G; ++g) {
        c16[2 * g] = _mm256_add_epi16(c16[2 * g], _mm256_cvtepu8_epi16(_mm256_castsi256_si128(c8[g])));
        c16[2 * g + 1] = _mm256_add_epi16(c16[2 * g + 1], _mm256_cvtepu8_epi16(_mm256_extracti128_si256(c8[g], 1)));
        s16[2 * g] = _mm256_add_epi16(s16[2 * g], _mm256_cvtepu8_epi16(_mm256_castsi256_si128(s8[g])));
        s16[2 * g + 1] = _mm256_add_epi16(s16[2 * g + 1], _mm256_cvtepu8_epi16(_mm256_extracti128_si256(s8[g], 1)));
      }
    }
    for (int i = 0; i < 2 * G; ++i) {
      const __m256i c_lo = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(c16[i]));
      const __m256i c_hi = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(c16[i], 1));
      const __m256i s_lo = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(s16[i]));
      const __m256i s_hi = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(s16[i], 1));
      __m256i* c = reinterpret_cast<__m256i*>(oc + 16 * i);
      __m256i* s = reinterpret_cast<__m256i*>(os + 16 * i);
      if (start == first) {
        _mm256_storeu_si256(c, c_lo), _mm256_storeu_si256(c + 1, c_hi);
        _mm256_storeu_si256(s, s_lo), _mm256_storeu_si256(s + 1, s_hi);
      } else {
        _mm256_storeu_si256(c, _mm256_add_epi32(_mm256_loadu_si256(c), c_lo));
        _mm256_storeu_si256(c + 1, _mm256_add_epi32(_mm256_loadu_si256(c + 1), c_hi));
        _mm256_storeu_si256(s, _mm256_add_epi32(_mm256_loadu_si256(s), s_lo));
        _mm256_storeu_si256(s + 1, _mm256_add_epi32(_mm256_loadu_si256(s + 1), s_hi));
      }
    }
  }
}

template <bool ones_only>
__attribute__((target("avx2"))) void users_avx2(const Pass& p, int64_t first, int64_t last,
                                                uint32_t* tc, uint32_t* ts) {
  __m256i square[6];
  for (int y = 0; y <= 5; ++y) {
    alignas(16) uint8_t t[16] = {};
    for (int x = 1; x <= 5 && y > 0; ++x) t[x] = static_cast<uint8_t>((x - y) * (x - y));
    square[y] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t)));
  }
  for (int64_t a = first; a <= last; a += users_per_turn)
    for (const LaneGroup& group : p.groups)
      for (int64_t u = a; u <= std::min(last, a + users_per_turn - 1); ++u) {
        tally_256<ones_only, 2>(p, square, group.table, p.lists.first(u), p.lists.last(u), tc, ts);
        finish_group(p, group, u, tc, ts);
      }
}

// --- any x86-64: 16-bit sums, 16 lanes to a vector ------------------------------------

typedef uint8_t v16b __attribute__((vector_size(16)));
typedef int16_t v16s __attribute__((vector_size(32)));
constexpr uint32_t plain_chunk = 2048;  // 16-bit sums hold 2048 terms of at most 16

// Lanes 16 v0 .. 16 v0 + 15 of a group over rating positions first..last.
template <bool ones_only>
void tally_plain(const Pass& p, const uint8_t* table, uint32_t first, uint32_t last, int v0,
                 uint32_t* tc, uint32_t* ts) {
  const uint16_t* um = p.lists.UMOVIE.data() - 1;
  const uint8_t* us = p.lists.USTARS.data() - 1;
  const uint8_t* base = table + v0 * 16;
  for (int q = 0; q < 16; ++q) tc[v0 * 16 + q] = ts[v0 * 16 + q] = 0;
  for (uint32_t start = first; start <= last; start += plain_chunk) {
    const uint32_t stop = last - start >= plain_chunk ? start + plain_chunk - 1 : last;
    v16s cnt = {}, sm = {};
    for (uint32_t j = start; j <= stop; ++j) {
      v16b raw;
      std::memcpy(&raw, base + static_cast<int64_t>(um[j]) * group_lanes, 16);
      const v16s x = __builtin_convertvector(raw, v16s);
      const int16_t y = us[j];
      const int16_t other = y != 1 ? 1 : 0;
      if (ones_only) {
        cnt += x;
        sm += x * other;
      } else {
        const v16s on = x != 0;  // -1 where the member rated the movie
        const v16s d = x - y;
        cnt -= on;
        sm += (d * d) & on;
      }
    }
    for (int q = 0; q < 16; ++q)
      tc[v0 * 16 + q] += static_cast<uint16_t>(cnt[q]), ts[v0 * 16 + q] += static_cast<uint16_t>(sm[q]);
  }
}

template <bool ones_only>
void users_plain(const Pass& p, int64_t first, int64_t last, uint32_t* tc, uint32_t* ts) {
  for (int64_t a = first; a <= last; a += users_per_turn)
    for (const LaneGroup& group : p.groups)
      for (int64_t u = a; u <= std::min(last, a + users_per_turn - 1); ++u) {
        for (int v = 0; v < group_lanes / 16; ++v)
          tally_plain<ones_only>(p, group.table, p.lists.first(u), p.lists.last(u), v, tc, ts);
        finish_group(p, group, u, tc, ts);
      }
}

// --- the pass -------------------------------------------------------------------------

using UsersFn = void (*)(const Pass&, int64_t, int64_t, uint32_t*, uint32_t*);

UsersFn users_kernel(bool ones_only, Kernel kernel) {
  return ones_only ? kernel_for<UsersFn>(kernel, users_avx512<true>, users_avx2<true>, users_plain<true>)
                   : kernel_for<UsersFn>(kernel, users_avx512<false>, users_avx2<false>,
                                         users_plain<false>);
}

// Samples into groups of at most 64 lanes, every sample's members' ratings spread into
// its group's table (a sample has at most 12 lanes, so none is split).
void fill_groups(const RatingLists& lists, bool ones_only, const std::vector<SampleLanes>& batch,
                 std::vector<uint8_t>& table, Pass& p) {
  p.offset.assign(batch.size(), 0);
  int lanes = group_lanes;
  for (std::size_t b = 0; b < batch.size(); ++b) {
    if (lanes + batch[b].s > group_lanes) {
      p.groups.push_back({b, b, nullptr});
      lanes = 0;
    }
    p.groups.back().last = b;
    p.offset[b] = lanes;
    lanes += batch[b].s;
  }
  const std::size_t rows = static_cast<std::size_t>(lists.NMOVIES + 1) * group_lanes;
  table.assign(rows * p.groups.size(), 0);
  for (std::size_t g = 0; g < p.groups.size(); ++g) {
    uint8_t* t = table.data() + g * rows;
    p.groups[g].table = t;
    for (std::size_t b = p.groups[g].first; b <= p.groups[g].last; ++b)
      for (int q = 0; q < batch[b].s; ++q) {
        const int32_t a = batch[b].users[q];
        for (uint32_t j = lists.first(a); j <= lists.last(a); ++j) {
          const uint8_t x = lists.USTARS(j);
          if (ones_only && x != 1) continue;
          t[static_cast<std::size_t>(lists.UMOVIE(j)) * group_lanes + p.offset[b] + q] = x;
        }
      }
  }
}

void fill_rms(LaneScratch& scratch, bool ones_only, uint32_t miss) {
  const int key = ones_only ? static_cast<int>(miss) : 0;
  if (!scratch.rms.empty() && scratch.rms_key == key) return;
  scratch.rms_key = key;
  const uint32_t rows = ones_only ? rms_n_ones : rms_n_all;
  scratch.rms.assign(rms_row(ones_only, rows) + 1, 0);  // one more: gathers read 4 bytes
  for (uint32_t n = 1; n < rows; ++n)
    for (uint32_t t = 0; t <= (ones_only ? n : 16 * n); ++t)
      scratch.rms[rms_row(ones_only, n) + t] =
          static_cast<uint16_t>(rms_thousand(ones_only ? miss * t : t, n));
}

}  // namespace

void sample_distances(const RatingLists& lists, DistanceRule rule, GrowVariant variant,
                      const std::vector<SampleLanes>& batch, LaneScratch& scratch,
                      Kernel kernel) {
  if (batch.empty()) return;
  const bool ones_only = rule != DistanceRule::all_sq;
  const uint32_t miss = rule == DistanceRule::ones_25 ? 25 : 1;
  fill_rms(scratch, ones_only, miss);
  Pass p{lists,     batch, {}, {}, ones_only, miss, scratch.rms.data(), excluded_value(variant),
         variant == GrowVariant::bucket};
  fill_groups(lists, ones_only, batch, scratch.table, p);
  const UsersFn users = users_kernel(ones_only, kernel);
  std::vector<std::vector<uint32_t>> lanes(rl::worker_count());
  rl::parallel_for(1, lists.NUSERS, users_per_chunk, [&](int64_t a, int64_t b, int worker) {
    std::vector<uint32_t>& scratch_lanes = lanes[worker];
    scratch_lanes.resize(2 * group_lanes);
    users(p, a, b, scratch_lanes.data(), scratch_lanes.data() + group_lanes);
  });
}

}  // namespace cb
