/*
 * Builds RMSE neighbour lists over movies. Movies are ranked by rating count, and each leading
 * primary is compared against the leading candidates. size_order feeds primary_values, whose
 * sorted value and position tables keep_group reads. rmse_neighbours reuses those two tables from
 * one primary to the next and appends every group to one flat result.
 */
#include "movie_rmse_reference.h"

#include <cmath>

#include "packer_reference.h"

namespace reference {

std::vector<uint16_t> size_order(const rl::PackedViews& v, const RmseShape& sh) {
  std::vector<uint32_t> size(sh.movies);
  std::vector<uint16_t> order(sh.movies);
  for (int32_t m = 0; m < sh.movies; ++m) {
    // A movie's rating count is the gap between its start and the next movie's start.
    size[m] = static_cast<uint32_t>(int64_t{v.MOVIESTARTS(m + 1)} - v.MOVIESTARTS(m));
    order[m] = static_cast<uint16_t>(m);
  }
  quicksort(size.data(), order.data(), sh.movies, true);
  return order;
}

void primary_values(const rl::PackedViews& v, const RmseShape& sh, int32_t i,
                    const std::vector<uint16_t>& order, std::vector<float>& value,
                    std::vector<uint16_t>& position) {
  uint16_t P = order[i];
  for (int32_t j = 0; j < sh.candidates; ++j) {
    if (j == i) {
      value[j] = -1;
      continue;
    }
    uint16_t Q = order[j];
    double sum = 0, count = 0;
    int32_t t = 1;
    // Walks P's raters and looks up Q in each rater's own movie list; t counts the raters examined
    // and stops at cap.
    for (int64_t k = v.MOVIESTARTS(P); k <= int64_t{v.MOVIESTARTS(P + 1)} - 1; ++k) {
      int r = v.RATINGMOVIE(k);
      int32_t u = v.USERIDS(k);
      int found = 0;
      int64_t p = bsearch(v.MOVIEIDS.data(), Q, int64_t{v.USERSTARTS(u)},
                          int64_t{v.USERSTARTS(u + 1)} - 1, found);
      if (found) {
        long double d = static_cast<long double>(v.RATINGUSER(p)) - r;
        sum = static_cast<double>(sum + d * d);
        count += 1;
      }
      if (t == sh.cap) break;
      t += 1;
    }
    value[j] = -1;
    // A candidate gets a value only when its overlap exceeds one eighth of t: with cap 100 and 13
    // shared raters among the first 100, 13/100 = 0.13 qualifies.
    if (count != 0 && static_cast<long double>(count) / t > 0.125L) {
      value[j] = static_cast<float>(sqrtl(static_cast<long double>(sum) / count));
      position[j] = static_cast<uint16_t>(j);
    }
  }
  quicksort(value.data(), position.data(), sh.candidates, false);
}

void keep_group(const RmseShape& sh, const std::vector<float>& value,
                const std::vector<uint16_t>& position, RmseResult& res) {
  for (int32_t s = 0; s < sh.kept; ++s) {
    if (value[s] != -1) {
      res.rmse.push_back(value[s]);
      res.movies.push_back(position[s]);
    }
  }
}

RmseResult rmse_neighbours(const rl::PackedViews& v, const RmseShape& sh) {
  std::vector<uint16_t> order = size_order(v, sh);
  std::vector<float> value(sh.candidates);
  std::vector<uint16_t> position(sh.candidates);
  RmseResult res;
  res.start.resize(sh.primaries + 1);
  res.primary.resize(sh.primaries);
  for (int32_t i = 0; i < sh.primaries; ++i) {
    primary_values(v, sh, i, order, value, position);
    res.start[i] = static_cast<int32_t>(res.rmse.size());
    keep_group(sh, value, position, res);
    res.primary[i] = order[i];
  }
  // The closing start lets group i span from start[i] to start[i+1].
  res.start[sh.primaries] = static_cast<int32_t>(res.rmse.size());
  return res;
}

}  // namespace reference
