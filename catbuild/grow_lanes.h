// Distances of every user to the sampled members of growing steps, for the samples of
// many categories in one pass over the ratings.
#pragma once

#include <cstdint>
#include <vector>

#include "builder.h"
#include "kernels.h"

namespace cb {

// The value a candidate is ranked by, or the variant's mark of a non-candidate.
inline float excluded_value(GrowVariant variant) {
  return variant == GrowVariant::bucket ? 2147483648.0f : -1.0f;
}

// Bit u of a user set over 1..NUSERS.
inline bool in_set(const uint64_t* set, int64_t u) { return (set[u >> 6] >> (u & 63)) & 1; }
inline void add_to_set(uint64_t* set, int64_t u) { set[u >> 6] |= uint64_t{1} << (u & 63); }

// One category's sample in a pass.
struct SampleLanes {
  int s = 0;                             // sampled members, 1..12
  int32_t users[sample_limit] = {};      // their user numbers, in sample order
  const uint64_t* excluded = nullptr;    // users that are no candidates (the attempt's members)
  float* dist = nullptr;                 // out: dist[u], u = 1..NUSERS
};

// Scratch of the distance passes, kept from step to step.
struct LaneScratch {
  std::vector<uint16_t> rms;    // rms_thousand of small counts and sums
  int rms_key = -1;            // the rule the table was made for
  std::vector<uint8_t> table;   // per movie, the sampled members' ratings side by side
};

// For every sample of the batch, dist[u] of every user u: the root mean square of the
// member distances as the variant computes it (sample order, single precision), or
// excluded_value for an excluded user, one who shares no movie with the sample, or
// (sorted variant) one whose distances are all 0. Each value equals the pairwise route.
void sample_distances(const RatingLists& lists, DistanceRule rule, GrowVariant variant,
                      const std::vector<SampleLanes>& batch, LaneScratch& scratch,
                      Kernel kernel = Kernel::best);

}  // namespace cb
