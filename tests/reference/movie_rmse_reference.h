// The neighbour lists exactly as described, as the reference for movie_rmse's faster
// route: one binary search per primary, candidate and rater, double sums, and
// candidate tables reused from one primary to the next; sorted and searched with the
// reference routines of packer_reference.h. Shared by the tests and the full-size spot
// check under bench/.
#pragma once

#include <cstdint>
#include <vector>

#include "packed_views.h"

namespace reference {

// The counts of a run: movies, primaries, candidates, kept places, rating cap.
struct RmseShape {
  int32_t movies, primaries, candidates, kept, cap;
};

struct RmseResult {
  std::vector<float> rmse;
  std::vector<uint16_t> movies, primary;
  std::vector<int32_t> start;
  bool operator==(const RmseResult&) const = default;
};

// The movie indices by number of ratings, most first.
std::vector<uint16_t> size_order(const rl::PackedViews& v, const RmseShape& sh);

// The candidate values of primary i, sorted ascending with their positions.
void primary_values(const rl::PackedViews& v, const RmseShape& sh, int32_t i,
                    const std::vector<uint16_t>& order, std::vector<float>& value,
                    std::vector<uint16_t>& position);

// Appends the first `kept` places that hold a value.
void keep_group(const RmseShape& sh, const std::vector<float>& value,
                const std::vector<uint16_t>& position, RmseResult& res);

RmseResult rmse_neighbours(const rl::PackedViews& v, const RmseShape& sh);

}  // namespace reference
