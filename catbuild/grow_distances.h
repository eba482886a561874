// Distances of every user to the sampled members of a growing step.
#pragma once

#include <cstdint>
#include <vector>

#include "builder.h"

namespace cb {

// The value a candidate is ranked by, or the variant's mark of a non-candidate.
inline float excluded_value(GrowVariant variant) {
  return variant == GrowVariant::bucket ? 2147483648.0f : -1.0f;
}

// Scratch of the distance pass, kept from step to step.
struct DistanceScratch {
  std::vector<uint16_t> rms;    // rms_thousand of small counts and sums
  std::vector<uint8_t> table;   // per movie, the sampled members' ratings
};

// dist[u] (u = 1..NUSERS) of every user against the s sampled members: the root mean
// square of the member distances as the variant computes it, or excluded_value for a
// user whose mark[u] equals attempt, who shares no movie with the sample, or (sorted
// variant) whose distances are all 0.
void sample_distances(const RatingLists& lists, DistanceRule rule, GrowVariant variant,
                      const int32_t* sample_users, int s, const int32_t* mark, int32_t attempt,
                      float* dist, DistanceScratch& scratch);

}  // namespace cb
