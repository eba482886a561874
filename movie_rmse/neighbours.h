// The movie neighbour lists: for each of the most-rated movies (the primaries), the
// root mean square star difference to each of the most-rated movies (the
// candidates) over the primary's first raters who rated both, sorted, and the
// lowest kept as the primary's group.
#pragma once

#include <cstdint>

#include "array.h"
#include "neighbour_lists.h"
#include "packed_views.h"

namespace movie_rmse {

// The counts of a run. The program uses full_shape(); tests use smaller ones.
struct Shape {
  int32_t movies = 17770;
  int32_t primaries = 533;
  int32_t candidates = 1777;
  int32_t kept = 533;
  int32_t cap = 5000;  // at most this many of a primary's ratings are examined
};

// The fixed settings: 17770 movies, shares 0.03, 0.1 and 0.03, cap 5000.
Shape full_shape();

constexpr float coverage_threshold = 0.125f;  // share of common raters needed
constexpr float no_value = -1;

// The tables of one run.
struct RmseRun {
  Shape shape;
  rl::PackedViews views;      // as read from "data/"
  rl::Array<uint32_t> SIZES;  // [0..movies-1] ratings per movie
  rl::Array<uint16_t> ORDER;  // [0..movies-1] movie index at each size position
  rl::NeighbourLists lists;   // the groups, the primary movies and the group starts
};

// Sorts the movies by their number of ratings, most first.
void sort_by_size(RmseRun& run);

// Stops with exit status 2 when a start table or a walked user id would index
// outside its table. Needs the size order.
void check_views(const RmseRun& run);

// Fills the groups, the primary movies and the group starts; the primaries are shared
// out over the workers of the parallel helper. With `progress` the console shows each
// primary's position as its group is taken.
void build_neighbours(RmseRun& run, bool progress);

}  // namespace movie_rmse
