// The packed training files: the two views of every rating, the user id map and the
// rating dates that pack_training writes to "data/", and its trace in the working
// folder. movie_rmse reads the six view files. Each file is one table, its elements
// back to back, little-endian, nothing before or after them; N is the number of
// ratings, which a reader takes from the length of "ratingmovie.dat" (one byte each).
//
//   moviestarts.dat  int32 [0..17770]     first entry of each movie's block; the last is N
//   userids.dat      int32 [0..N-1]       dense user id of each movie-major entry,
//                                         ascending within a movie
//   ratingmovie.dat  uint8 [0..N-1]       star value of each movie-major entry
//   userstarts.dat   int32 [0..480189]    first entry of each user's block; N from the
//                                         number of users on
//   movieids.dat     uint16 [0..N-1]      movie index of each user-major entry,
//                                         ascending within a user
//   ratinguser.dat   uint8 [0..N-1]       star value of each user-major entry
//   longuserids.dat  int32 [1..2649429]   dense id of raw user id r, -1 where r never occurs
//   sdates.dat       int16 [0..N-1]       day number (days from 1 October 1998, low 16
//                                         bits) of each movie-major entry, in the raw
//                                         line order of each movie
//   testresults_training.txt  text: "b_" + movie index + CR LF for every rating of
//                                         dense user 22797, in movie order
//
// Exact lengths: 4 x 17771, 4 N, N, 4 x 480190, 2 N, N, 4 x 2649429, 2 N. pack_training
// writes longuserids, the trace, sdates, then the views in the order of write_views.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "array.h"
#include "file_spec.h"
#include "record_file.h"

namespace rl {

namespace files {
inline constexpr const char* packed_folder = "data/";
inline const FileSpec moviestarts{"moviestarts.dat", packed_folder, "pack_training"};
inline const FileSpec userids{"userids.dat", packed_folder, "pack_training"};
inline const FileSpec ratingmovie{"ratingmovie.dat", packed_folder, "pack_training"};
inline const FileSpec userstarts{"userstarts.dat", packed_folder, "pack_training"};
inline const FileSpec movieids{"movieids.dat", packed_folder, "pack_training"};
inline const FileSpec ratinguser{"ratinguser.dat", packed_folder, "pack_training"};
inline const FileSpec longuserids{"longuserids.dat", packed_folder, "pack_training"};
inline const FileSpec sdates{"sdates.dat", packed_folder, "pack_training"};
inline const FileSpec training_trace{"testresults_training.txt", "", "pack_training"};
}  // namespace files

constexpr int32_t packed_movies = 17770;   // movie indices 0..17769
constexpr int32_t packed_users = 480189;   // dense user ids 0..480188
constexpr int32_t trace_user = 22797;      // the dense user whose ratings are traced

// The movie-major and the user-major view.
struct PackedViews {
  Array<int32_t> MOVIESTARTS;  // [0..movies]
  Array<int32_t> USERIDS;      // [0..N-1]
  Array<uint8_t> RATINGMOVIE;  // [0..N-1]
  Array<int32_t> USERSTARTS;   // [0..480189]
  Array<uint16_t> MOVIEIDS;    // [0..N-1]
  Array<uint8_t> RATINGUSER;   // [0..N-1]
};

// Whole-table transfers: the table, sized by the caller, written from position 1 of a
// fresh file (an empty table leaves an empty file), or filled from position 1 (a
// shorter file fills the front and leaves the rest zero; a missing one reads as zeros
// and is not created).
template <class T>
void save_array(std::string_view file_name, const Array<T>& table) {
  int slot = free_slot();
  open_file(file_name, output_mode, slot);
  put_array(slot, 1, table);
  close_file(slot);
}

template <class T>
void load_array(std::string_view file_name, Array<T>& table) {
  int slot = free_slot();
  open_file(file_name, binary_mode, slot);
  get_array(slot, 1, table);
  close_file(slot);
}

// Sizes the six views for `movies` movies and N ratings, zero-filled.
void size_views(PackedViews& v, int32_t movies, int64_t n);

// The six view files as inputs of a reader, in the order read_views reads them.
std::vector<InputFile> view_inputs(std::string_view folder = files::packed_folder);

// N from the length of "ratingmovie.dat"; every view must then have exactly the length
// its layout gives for N and `movies` (otherwise exit 2 naming the file, the count and
// the length, before any table is sized). Reads ratinguser, moviestarts, userids,
// ratingmovie, userstarts, movieids, in that order.
void read_views(PackedViews& v, int32_t movies = packed_movies,
                std::string_view folder = files::packed_folder);

// Writes moviestarts, ratingmovie, userids, ratinguser, movieids, userstarts.
void write_views(const PackedViews& v, std::string_view folder = files::packed_folder);
// The same, releasing each table once it is written, so that its memory serves the
// files that follow (the outputs wait beside the previous ones until the commit).
void write_views(PackedViews&& v, std::string_view folder = files::packed_folder);

void write_longuserids(const Array<int32_t>& LONGUSERIDS,
                       std::string_view folder = files::packed_folder);
void write_sdates(const Array<int16_t>& SDATES, std::string_view folder = files::packed_folder);

// Exact lengths: 4 x 2649429 bytes, and 2 N bytes for the N of "ratingmovie.dat".
void read_longuserids(Array<int32_t>& LONGUSERIDS,
                      std::string_view folder = files::packed_folder);
void read_sdates(Array<int16_t>& SDATES, std::string_view folder = files::packed_folder);

// The trace: opened in output mode in `slot` before the filling pass, one line per
// rating of the trace user, closed with the slot.
void open_training_trace(int slot, std::string_view folder = "");
void trace_rating(int slot, int32_t movie_index);

}  // namespace rl
