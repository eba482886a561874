// The neighbour lists that movie_rmse writes to "data/": for each of the 533 most-rated
// movies (the primaries), its group of most-alike candidates, groups one after another.
// Headerless little-endian tables; T is the number of neighbours kept, in all groups.
//
//   rmse.dat               float32 [0..T-1]  the values, ascending within each group
//   rmseMovies.dat         uint16 [0..T-1]   size position (0..1776) of the candidate
//                                            whose value stands at the same index
//   rmseMoviesPrimary.dat  uint16 [0..532]   movie index of each primary
//   rmseStart.dat          int32 [0..533]    first entry of each group; the last is T
//   testresults.txt        (working folder) created or emptied by every run, stays empty
//
// Exact lengths: 4 T, 2 T, 2 x 533, 4 x 534, with T the last group start.
#pragma once

#include <cstdint>
#include <string_view>

#include "array.h"
#include "file_spec.h"
#include "packed_views.h"

namespace rl {

namespace files {
inline const FileSpec rmse{"rmse.dat", packed_folder, "movie_rmse"};
inline const FileSpec rmse_movies{"rmseMovies.dat", packed_folder, "movie_rmse"};
inline const FileSpec rmse_movies_primary{"rmseMoviesPrimary.dat", packed_folder, "movie_rmse"};
inline const FileSpec rmse_start{"rmseStart.dat", packed_folder, "movie_rmse"};
inline const FileSpec rmse_trace{"testresults.txt", "", "movie_rmse"};
}  // namespace files

struct NeighbourLists {
  Array<float> RMSE;              // [0..T-1]
  Array<uint16_t> RMSE_MOVIES;    // [0..T-1]
  Array<uint16_t> PRIMARY_MOVIES; // [0..primaries-1]
  Array<int32_t> GROUP_START;     // [0..primaries]
};

// Writes rmse, rmseMovies, rmseMoviesPrimary and rmseStart, in that order.
void write_neighbour_lists(const NeighbourLists& lists,
                           std::string_view folder = files::packed_folder);

// Reads the four tables of a run with `primaries` groups: the start and primary tables
// must have exactly their length, and the two others the length the last start gives
// (otherwise exit 2, naming the file, the count and the length).
void read_neighbour_lists(NeighbourLists& lists, int32_t primaries,
                          std::string_view folder = files::packed_folder);

// Creates (or empties) the trace in `slot`; nothing is ever written to it.
void open_rmse_trace(int slot, std::string_view folder = "");

}  // namespace rl
