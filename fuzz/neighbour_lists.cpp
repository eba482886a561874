// The neighbour lists of movie_rmse: the group starts and primaries must have exactly
// their length for the group count (first byte), and the last start T sizes the value
// and candidate tables only once both files hold exactly T entries. The four files
// follow as parts (a two-byte length, then the bytes): rmseStart, rmseMoviesPrimary,
// rmse, rmseMovies.
#include <cstdint>

#include "files/neighbour_lists.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fz::start_target("fuzz_neighbour_lists");
  static fz::InputFolder folder;
  if (size > 65536) return 0;
  fz::Params params(data, size);
  const int32_t primaries = params.byte() % 16;
  folder.write(rl::files::rmse_start.name, params.part());
  folder.write(rl::files::rmse_movies_primary.name, params.part());
  folder.write(rl::files::rmse.name, params.part());
  folder.write(rl::files::rmse_movies.name, params.rest);
  rl::NeighbourLists lists;
  if (fz::accepts([&] { rl::read_neighbour_lists(lists, primaries, folder.path()); })) {
    const int64_t t = lists.GROUP_START(primaries);
    if (lists.RMSE.count() != t || lists.RMSE_MOVIES.count() != t ||
        lists.PRIMARY_MOVIES.count() != primaries)
      fz::fail_target("the tables read do not have the counts the starts give");
  }
  return 0;
}
