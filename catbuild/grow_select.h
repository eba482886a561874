// The order in which a growing step's candidates join a category.
#pragma once

#include <cstdint>
#include <vector>

#include "config.h"

namespace cb {

// Scratch of one selection (one per worker).
struct SelectScratch {
  std::vector<float> keys;           // [1..w], sorted variant
  std::vector<int32_t> cand;         // [1..w], sorted variant
  std::vector<int32_t> bucket_size;  // [0..50000], bucket variant
};

// chosen[0..n-1] = the first n = min(want, w) of the w candidates of dist[1..nusers]
// in the variant's order; returns n.
// - bucket: by bucket 1..50000 (the value, a whole number), then by user; a value 0
//   never joins;
// - sorted: in the order the keyed quicksort leaves them, listed by user.
int32_t first_candidates(GrowVariant variant, const float* dist, int32_t nusers, int32_t want,
                         SelectScratch& scratch, int32_t* chosen);

}  // namespace cb
