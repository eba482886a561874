#include "neighbours.h"

#include <cmath>
#include <string>
#include <vector>

#include "console.h"
#include "convert.h"
#include "fail.h"
#include "index_sort.h"
#include "parallel.h"
#include "print.h"

namespace movie_rmse {

using rl::Array;

Shape full_shape() {
  const int32_t movies = 17770;
  const float primary_share = 0.03f;
  float candidate_share = 0.1f;
  const float kept_share = 0.03f;
  // Never fewer candidates than kept places.
  if (kept_share > candidate_share) candidate_share = kept_share;
  Shape s;
  s.movies = movies;
  s.primaries = rl::round_to_int(static_cast<long double>(movies) * primary_share);
  s.candidates = rl::round_to_int(static_cast<long double>(movies) * candidate_share);
  s.kept = rl::round_to_int(static_cast<long double>(movies) * kept_share);
  s.cap = 5000;
  return s;
}

// A size is the difference of two starts as 32-bit values; taken in 64 bits, so that
// damaged starts cannot overflow, it keeps the same low 32 bits.
void sort_by_size(RmseRun& run) {
  const int32_t movies = run.shape.movies;
  const Array<int32_t>& starts = run.views.MOVIESTARTS;
  run.SIZES.dim(0, movies - 1);
  run.ORDER.dim(0, movies - 1);
  for (int32_t m = 0; m < movies; ++m) {
    run.SIZES(m) = static_cast<uint32_t>(int64_t{starts(m + 1)} - starts(m));
    run.ORDER(m) = static_cast<uint16_t>(m);
  }
  rl::qsort_u32_u16_desc(run.SIZES.data(), run.ORDER.data(), movies);
}

namespace {

// Every non-empty block start .. end - 1 must lie inside the N entries.
void check_starts(const rl::FileSpec& file, const Array<int32_t>& starts, int64_t blocks,
                  int64_t n) {
  for (int64_t b = 0; b < blocks; ++b) {
    int64_t first = starts(b), end = starts(b + 1);
    if (end <= first) continue;
    std::string range = "0.." + std::to_string(n);
    if (first < 0) rl::fail_value(file.path(), "block start", b, first, range);
    if (end > n) rl::fail_value(file.path(), "block start", b + 1, end, range);
  }
}

}  // namespace

void check_views(const RmseRun& run) {
  const rl::PackedViews& v = run.views;
  const int64_t n = v.RATINGMOVIE.count();
  check_starts(rl::files::moviestarts, v.MOVIESTARTS, run.shape.movies, n);
  check_starts(rl::files::userstarts, v.USERSTARTS, rl::packed_users, n);
  // The raters walked: the first `cap` of every primary.
  for (int32_t i = 0; i < run.shape.primaries; ++i) {
    int32_t p = run.ORDER(i);
    int64_t first = v.MOVIESTARTS(p), end = v.MOVIESTARTS(p + 1);
    if (end - first > run.shape.cap) end = first + run.shape.cap;
    for (int64_t k = first; k < end; ++k) {
      int32_t u = v.USERIDS(k);
      if (u < 0 || u >= rl::packed_users)
        rl::fail_value(rl::files::userids.path(), "user id", k, u,
                       "0.." + std::to_string(rl::packed_users - 1));
    }
  }
}

namespace {

// What the walk over the raters' blocks looks up, and the candidate values it finds.
struct Walk {
  // Per candidate the star differences are summed in the high 32 bits and counted in
  // the low 32 bits of one accumulator: step[r][s] = (s - r)^2 << 32 | 1. Sums stay
  // below 65025 * cap, so they never reach the high bits' end.
  std::vector<uint64_t> step;  // [r * 256 + s]
  Array<uint16_t> SLOT;        // [0..65535] candidate position of every movie index;
                               // non-candidates share the extra slot
  Array<uint8_t> ASCENDING;    // [0..users-1] 1 when the user's block is strictly ascending
  Array<float> VALUES;         // [0..primaries-1, 0..candidates-1] sorted candidate values
  Array<uint16_t> POSITIONS;   // companions of VALUES
};

void prepare(const RmseRun& run, Walk& w) {
  const Shape& shape = run.shape;
  const rl::PackedViews& v = run.views;
  w.step.resize(256 * 256);
  for (int r = 0; r < 256; ++r)
    for (int s = 0; s < 256; ++s)
      w.step[static_cast<std::size_t>(r * 256 + s)] = (static_cast<uint64_t>((s - r) * (s - r)) << 32) | 1;
  w.SLOT.dim(0, 65535);
  for (int32_t q = 0; q <= 65535; ++q) w.SLOT(q) = static_cast<uint16_t>(shape.candidates);
  for (int32_t j = 0; j < shape.candidates; ++j) w.SLOT(run.ORDER(j)) = static_cast<uint16_t>(j);
  w.ASCENDING.dim(0, rl::packed_users - 1);
  for (int32_t u = 0; u < rl::packed_users; ++u) {
    uint8_t ok = 1;
    for (int64_t p = int64_t{v.USERSTARTS(u)} + 1; p < v.USERSTARTS(u + 1); ++p)
      if (v.MOVIEIDS(p) <= v.MOVIEIDS(p - 1)) {
        ok = 0;
        break;
      }
    w.ASCENDING(u) = ok;
  }
  w.VALUES.dim(0, shape.primaries - 1, 0, shape.candidates - 1);
  w.POSITIONS.dim(0, shape.primaries - 1, 0, shape.candidates - 1);
}

// Sums and counts per candidate (the extra slot collects the rest) over the first
// `cap` raters of primary i; returns the rating counter t. Looking every candidate up
// in every rater's block finds exactly the entries of that block that are candidates,
// so one walk over each rater's block gives the same sums and counts. A block that is
// not strictly ascending is searched as such, candidate by candidate, so that the
// entry found is the one the search finds.
int32_t walk_raters(const RmseRun& run, const Walk& w, int32_t i, std::vector<uint64_t>& acc) {
  const rl::PackedViews& v = run.views;
  const int32_t primary = run.ORDER(i);
  // Plain pointers, so the sums' stores are not taken to change the tables' bounds.
  const uint16_t* slot = w.SLOT.data();  // SLOT [0..65535]
  const uint16_t* movie = v.MOVIEIDS.data();
  const uint8_t* stars = v.RATINGUSER.data();
  uint64_t* sums = acc.data();
  int32_t t = 1;
  for (int64_t k = v.MOVIESTARTS(primary); k < v.MOVIESTARTS(primary + 1); ++k) {
    const uint64_t* step = &w.step[static_cast<std::size_t>(v.RATINGMOVIE(k)) * 256];
    int32_t u = v.USERIDS(k);
    int64_t lo = v.USERSTARTS(u), hi = int64_t{v.USERSTARTS(u + 1)} - 1;
    if (w.ASCENDING(u)) {
      for (int64_t p = lo; p <= hi; ++p) sums[slot[movie[p]]] += step[stars[p]];
    } else {
      for (int32_t j = 0; j < run.shape.candidates; ++j) {
        int found = 0;
        int64_t p = rl::bsearch_u16(v.MOVIEIDS.data(), run.ORDER(j), lo, hi, found);
        if (found) acc[static_cast<std::size_t>(j)] += step[v.RATINGUSER(p)];
      }
    }
    if (t == run.shape.cap) break;
    t += 1;
  }
  return t;
}

// The candidate values of primary i, sorted ascending, into row i of the walk.
void primary_values(const RmseRun& run, Walk& w, int32_t i) {
  const int32_t candidates = run.shape.candidates;
  std::vector<uint64_t> acc(static_cast<std::size_t>(candidates) + 1, 0);
  const int32_t t = walk_raters(run, w, i, acc);
  float* value = &w.VALUES(i, 0);
  uint16_t* position = &w.POSITIONS(i, 0);
  for (int32_t j = 0; j < candidates; ++j) {
    value[j] = no_value;
    position[j] = 0;
    if (j == i) continue;
    double sum = static_cast<double>(acc[static_cast<std::size_t>(j)] >> 32);
    double count = static_cast<double>(acc[static_cast<std::size_t>(j)] & 0xffffffffu);
    if (count != 0 && static_cast<long double>(count) / t > coverage_threshold) {
      value[j] = static_cast<float>(std::sqrt(static_cast<long double>(sum) / count));
      position[j] = static_cast<uint16_t>(j);
    }
  }
  rl::qsort_f32_u16(value, position, candidates);
}

// Appends the group of primary i: only the first `kept` places are looked at, and the
// candidates without a value stand first.
void keep_group(RmseRun& run, const Walk& w, int32_t i, int32_t& total) {
  rl::NeighbourLists& g = run.lists;
  g.GROUP_START(i) = total;
  for (int32_t s = 0; s < run.shape.kept; ++s) {
    if (w.VALUES(i, s) == no_value) continue;
    g.RMSE(total) = w.VALUES(i, s);
    g.RMSE_MOVIES(total) = w.POSITIONS(i, s);
    total += 1;
  }
  g.PRIMARY_MOVIES(i) = run.ORDER(i);
}

void show_primary(int32_t i) {
  rl::console_locate(1, 1);
  rl::integer_item(rl::console_slot, i);
  rl::text_item(rl::console_slot, std::string(11, ' '), rl::line_end);
}

}  // namespace

void build_neighbours(RmseRun& run, bool progress) {
  const Shape& shape = run.shape;
  Walk walk;
  prepare(run, walk);
  // Room for every kept place of every primary (533 x 533 in a full run).
  const int64_t capacity = int64_t{shape.primaries} * shape.kept;
  rl::NeighbourLists& g = run.lists;
  g.RMSE.dim(0, capacity - 1);
  g.RMSE_MOVIES.dim(0, capacity - 1);
  g.PRIMARY_MOVIES.dim(0, shape.primaries - 1);
  g.GROUP_START.dim(0, shape.primaries);

  // The workers compute the primaries ahead; the groups are taken in primary order as
  // they are finished, so the files do not depend on the number of workers.
  rl::WorkAhead ahead;
  ahead.start(shape.primaries,
              [&](int64_t i) { primary_values(run, walk, static_cast<int32_t>(i)); });
  int32_t total = 0;
  for (int32_t i = 0; i < shape.primaries; ++i) {
    ahead.wait(i);
    if (progress) show_primary(i);
    keep_group(run, walk, i, total);
  }
  ahead.finish();
  g.GROUP_START(shape.primaries) = total;
  g.RMSE.trim(total);
  g.RMSE_MOVIES.trim(total);
}

}  // namespace movie_rmse
