// The sampled members of every category of a batch are spread into one movie-major
// table: per movie one byte per sampled member ("lane"), 0 = not looked at. A user's
// common counts and term sums against every lane then come from one pass over the
// user's own list, 32 lanes to a vector. Counts and sums are integers, so every
// distance equals member_distance of the pair; the per-sample sum of squares is then
// added in sample order in single precision, as the pairwise route does.
#include "grow_lanes.h"

#include <cmath>
#include <cstring>

#include "measures.h"
#include "parallel.h"

namespace cb {

namespace {

constexpr int vector_lanes = 32;
typedef uint8_t v32b __attribute__((vector_size(32)));
typedef int16_t v32s __attribute__((vector_size(64)));
typedef uint16_t v32u __attribute__((vector_size(64)));
typedef uint32_t v32w __attribute__((vector_size(128)));
constexpr uint32_t flush_every = 2048;  // 16-bit sums hold 2048 terms of at most 25
constexpr int rms_n = 256, rms_sum = 25 * 255 + 1;
constexpr int64_t users_per_chunk = 2048;

struct Pass {
  const RatingLists& lists;
  const std::vector<SampleLanes>& batch;
  std::vector<int> offset;  // first lane of each sample
  const uint8_t* table;
  int64_t stride;           // bytes of a movie's row, a whole number of vectors
  int vectors;
  const uint16_t* rms;
  float excluded;
  bool bucket;
  int16_t miss;             // term of a candidate rating other than 1 (one-star rules)
};

int32_t rms_cached(const uint16_t* rms, uint32_t sum, uint32_t n) {
  if (n < rms_n && sum < rms_sum) return rms[n * rms_sum + sum];
  return rms_thousand(sum, n);
}

// The value user u is ranked by in one sample, from its lanes' counts and sums.
float ranked_value(const Pass& p, int s, const uint32_t* tc, const uint32_t* ts) {
  float sum = 0.0f;
  int32_t k = 0;
  for (int q = 0; q < s; ++q) {
    if (tc[q] == 0) continue;
    const int32_t d = rms_cached(p.rms, ts[q], tc[q]);
    // The product as a 32-bit integer, the addition rounded to single precision.
    sum = static_cast<float>(static_cast<double>(sum) + static_cast<double>(d * d));
    ++k;
  }
  if (k == 0) return p.excluded;
  if (p.bucket) return static_cast<float>(std::floor(std::sqrt(static_cast<long double>(sum) / k)));
  if (sum == 0.0f) return p.excluded;
  return static_cast<float>(std::sqrt((static_cast<long double>(sum) - 1) / k));
}

void finish_user(const Pass& p, int64_t u, const uint32_t* tc, const uint32_t* ts) {
  for (std::size_t b = 0; b < p.batch.size(); ++b) {
    const SampleLanes& sample = p.batch[b];
    sample.dist[u] = in_set(sample.excluded, u)
                         ? p.excluded
                         : ranked_value(p, sample.s, tc + p.offset[b], ts + p.offset[b]);
  }
}

// Counts and sums of vectors v0 .. v0+G-1 over rating positions first..last, stored
// to tc and ts (lane-indexed).
template <bool ones_only, int G>
__attribute__((always_inline)) inline void tally_vectors(const Pass& p, uint32_t first,
                                                         uint32_t last, int v0, uint32_t* tc,
                                                         uint32_t* ts) {
  const uint16_t* um = p.lists.UMOVIE.data() - 1;
  const uint8_t* us = p.lists.USTARS.data() - 1;
  const uint8_t* base = p.table + v0 * vector_lanes;
  v32w total_c[G] = {}, total_s[G] = {};
  for (uint32_t start = first; start <= last; start += flush_every) {
    const uint32_t stop = last - start >= flush_every ? start + flush_every - 1 : last;
    v32s cnt[G] = {}, sm[G] = {};
    for (uint32_t j = start; j <= stop; ++j) {
      const uint8_t* row = base + static_cast<int64_t>(um[j]) * p.stride;
      const int16_t y = us[j];
      const int16_t t = static_cast<int16_t>(y != 1 ? p.miss : 0);
      for (int g = 0; g < G; ++g) {
        v32b raw;
        std::memcpy(&raw, row + g * vector_lanes, vector_lanes);
        const v32s x = __builtin_convertvector(raw, v32s);
        if (ones_only) {
          cnt[g] += x;
          sm[g] += x * t;
        } else {
          const v32s on = x != 0;  // -1 where the member rated the movie
          const v32s d = x - y;
          cnt[g] -= on;
          sm[g] += (d * d) & on;
        }
      }
    }
    for (int g = 0; g < G; ++g) {
      total_c[g] += __builtin_convertvector((v32u)cnt[g], v32w);
      total_s[g] += __builtin_convertvector((v32u)sm[g], v32w);
    }
  }
  for (int g = 0; g < G; ++g) {
    std::memcpy(tc + (v0 + g) * vector_lanes, &total_c[g], sizeof(v32w));
    std::memcpy(ts + (v0 + g) * vector_lanes, &total_s[g], sizeof(v32w));
  }
}

// Users first..last; G vectors at a time, as many as the registers hold.
template <bool ones_only, int G>
__attribute__((always_inline)) inline void users_body(const Pass& p, int64_t first, int64_t last,
                                                      uint32_t* tc, uint32_t* ts) {
  for (int64_t u = first; u <= last; ++u) {
    const uint32_t a = p.lists.first(u), b = p.lists.last(u);
    int v = 0;
    for (; v + G <= p.vectors; v += G) tally_vectors<ones_only, G>(p, a, b, v, tc, ts);
    for (; v < p.vectors; ++v) tally_vectors<ones_only, 1>(p, a, b, v, tc, ts);
    finish_user(p, u, tc, ts);
  }
}

using UsersFn = void (*)(const Pass&, int64_t, int64_t, uint32_t*, uint32_t*);

template <bool ones_only>
__attribute__((target("avx512bw"))) void users_avx512(const Pass& p, int64_t first, int64_t last,
                                                      uint32_t* tc, uint32_t* ts) {
  users_body<ones_only, 4>(p, first, last, tc, ts);
}
template <bool ones_only>
__attribute__((target("avx2"))) void users_avx2(const Pass& p, int64_t first, int64_t last,
                                                uint32_t* tc, uint32_t* ts) {
  users_body<ones_only, 2>(p, first, last, tc, ts);
}
template <bool ones_only>
void users_plain(const Pass& p, int64_t first, int64_t last, uint32_t* tc, uint32_t* ts) {
  users_body<ones_only, 1>(p, first, last, tc, ts);
}

UsersFn users_kernel(bool ones_only, LaneKernel kernel) {
  if (kernel == LaneKernel::best && __builtin_cpu_supports("avx512bw")) kernel = LaneKernel::avx512;
  if (kernel == LaneKernel::best && __builtin_cpu_supports("avx2")) kernel = LaneKernel::avx2;
  switch (kernel) {
    case LaneKernel::avx512:
      return ones_only ? users_avx512<true> : users_avx512<false>;
    case LaneKernel::avx2:
      return ones_only ? users_avx2<true> : users_avx2<false>;
    default:
      return ones_only ? users_plain<true> : users_plain<false>;
  }
}

// Spreads every sample's members' ratings into the table; returns the lane offsets.
std::vector<int> fill_table(const RatingLists& lists, bool ones_only,
                            const std::vector<SampleLanes>& batch, int64_t& stride,
                            std::vector<uint8_t>& table) {
  std::vector<int> offset(batch.size());
  int lanes = 0;
  for (std::size_t b = 0; b < batch.size(); ++b) offset[b] = lanes, lanes += batch[b].s;
  stride = (lanes + vector_lanes - 1) / vector_lanes * vector_lanes;
  table.assign(static_cast<std::size_t>(lists.NMOVIES + 1) * stride, 0);
  for (std::size_t b = 0; b < batch.size(); ++b)
    for (int q = 0; q < batch[b].s; ++q) {
      const int32_t a = batch[b].users[q];
      for (uint32_t j = lists.first(a); j <= lists.last(a); ++j) {
        const uint8_t x = lists.USTARS(j);
        if (ones_only && x != 1) continue;
        table[static_cast<std::size_t>(lists.UMOVIE(j)) * stride + offset[b] + q] = x;
      }
    }
  return offset;
}

}  // namespace

bool lane_kernel_runs(LaneKernel kernel) {
  switch (kernel) {
    case LaneKernel::avx512:
      return __builtin_cpu_supports("avx512bw");
    case LaneKernel::avx2:
      return __builtin_cpu_supports("avx2");
    default:
      return true;
  }
}

void sample_distances(const RatingLists& lists, DistanceRule rule, GrowVariant variant,
                      const std::vector<SampleLanes>& batch, LaneScratch& scratch,
                      LaneKernel kernel) {
  if (batch.empty()) return;
  if (scratch.rms.empty()) {
    scratch.rms.assign(static_cast<std::size_t>(rms_n) * rms_sum, 0);
    for (uint32_t n = 1; n < rms_n; ++n)
      for (uint32_t v = 0; v < rms_sum; ++v)
        scratch.rms[n * rms_sum + v] = static_cast<uint16_t>(rms_thousand(v, n));
  }
  const bool ones_only = rule != DistanceRule::all_sq;
  int64_t stride = 0;
  std::vector<int> offset = fill_table(lists, ones_only, batch, stride, scratch.table);
  const Pass p{lists,
               batch,
               std::move(offset),
               scratch.table.data(),
               stride,
               static_cast<int>(stride / vector_lanes),
               scratch.rms.data(),
               excluded_value(variant),
               variant == GrowVariant::bucket,
               static_cast<int16_t>(rule == DistanceRule::ones_25 ? 25 : 1)};
  const UsersFn users = users_kernel(ones_only, kernel);
  std::vector<std::vector<uint32_t>> lanes(rl::worker_count());
  rl::parallel_for(1, lists.NUSERS, users_per_chunk, [&](int64_t a, int64_t b, int worker) {
    std::vector<uint32_t>& scratch_lanes = lanes[worker];
    scratch_lanes.resize(2 * static_cast<std::size_t>(stride));
    users(p, a, b, scratch_lanes.data(), scratch_lanes.data() + stride);
  });
}

}  // namespace cb
