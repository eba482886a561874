// Run in movie_rmse's working folder after a run: recomputes the groups of primaries
// 0, STEP, 2 STEP, ... and 532 by the literal route and compares them, with the
// primary table and the group starts, with the files in "data/".
//
//   movie_rmse_spot_check [STEP]      (default 48)
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "movie_rmse_reference.h"
#include "neighbours.h"
#include "ratinglab.h"

// Rebuilds the sampled primaries' groups by the reference route and compares them exactly with the
// saved lists; any mismatch gives exit status 1.
int main(int argc, char** argv) {
  rl::set_program_name("movie_rmse_spot_check");
  int step = argc > 1 ? std::atoi(argv[1]) : 48;
  // A STEP of 0, negative or non-numeric (atoi gives 0) becomes 1, so the sampling loop always
  // advances.
  if (step < 1) step = 1;
  const movie_rmse::Shape s = movie_rmse::full_shape();
  const reference::RmseShape sh{s.movies, s.primaries, s.candidates, s.kept, s.cap};
  rl::PackedViews views;
  rl::read_views(views, sh.movies);
  rl::NeighbourLists lists;
  rl::read_neighbour_lists(lists, sh.primaries);
  const rl::Array<int32_t>& start = lists.GROUP_START;

  std::vector<uint16_t> order = reference::size_order(views, sh);
  int bad = 0;
  if (start(0) != 0) {
    std::fprintf(stderr, "spot check: the first group does not start at 0\n");
    return 1;
  }
  // Each saved primary movie must match the reference's size order at the same index; each
  // difference adds one to bad.
  for (int32_t i = 0; i < sh.primaries; ++i)
    if (lists.PRIMARY_MOVIES(i) != order[i]) ++bad;
  std::vector<int32_t> checked;
  // Samples every STEP-th primary and then appends the last one; with 100 primaries and STEP 48
  // this checks 0, 48, 96 and 99.
  for (int32_t i = 0; i < sh.primaries; i += step) checked.push_back(i);
  if (checked.back() != sh.primaries - 1) checked.push_back(sh.primaries - 1);

  std::vector<float> value(sh.candidates);
  std::vector<uint16_t> position(sh.candidates);
  for (int32_t i : checked) {
    reference::primary_values(views, sh, i, order, value, position);
    reference::RmseResult group;
    reference::keep_group(sh, value, position, group);
    // Group i spans start(i) to start(i+1) in the saved tables; entries are compared only when the
    // lengths match, with exact float equality.
    bool same = static_cast<int64_t>(group.rmse.size()) == int64_t{start(i + 1)} - start(i);
    for (std::size_t e = 0; same && e < group.rmse.size(); ++e)
      same = group.rmse[e] == lists.RMSE(start(i) + static_cast<int64_t>(e)) &&
             group.movies[e] == lists.RMSE_MOVIES(start(i) + static_cast<int64_t>(e));
    // The movie's rating count is the gap between consecutive MOVIESTARTS entries.
    std::fprintf(stderr, "primary %d (movie index %d, %d ratings): %zu neighbours, %s\n", i,
                 order[i], views.MOVIESTARTS(order[i] + 1) - views.MOVIESTARTS(order[i]),
                 group.rmse.size(), same ? "equal" : "DIFFERENT");
    if (!same) ++bad;
  }
  std::fprintf(stderr, "spot check: %zu groups checked, T = %lld, %s\n", checked.size(),
               static_cast<long long>(lists.RMSE.count()), bad ? "MISMATCH" : "all equal");
  return bad ? 1 : 0;
}
