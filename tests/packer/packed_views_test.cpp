// The layout modules of the packed views and the neighbour lists: what the writers
// write, the readers read back, and a file one byte off its layout's length is refused
// with the file, the count and the length before anything is sized.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dataset.h"
#include "fail.h"
#include "neighbour_lists.h"
#include "packed_views.h"
#include "test_support.h"

using ratinglab::TempDir;

namespace {

// The status and text a fail handler received, thrown so a test can inspect a reader's stop.
struct Stop {
  int status;
  std::string text;
};

// Throws instead of returning, since a stop must not go back into the reader that called it.
[[noreturn]] void throw_stop(int status, const std::string& text) { throw Stop{status, text}; }

// Stops of the readers come back as exceptions while a test runs.
struct CatchStops {
  CatchStops() { rl::set_fail_handler(throw_stop); }
  ~CatchStops() { rl::set_fail_handler(nullptr); }
};

template <class T>
std::string bytes(const rl::Array<T>& a) {
  // Compares whole tables as raw bytes, so a changed value or a shifted element shows up as a
  // string difference.
  return std::string(reinterpret_cast<const char*>(a.data()), a.bytes());
}

template <class T>
void fill(rl::Array<T>& a, int seed) {
  // Each element gets seed + 7 * i, so neighbouring elements differ and a shifted table shows.
  for (int64_t i = 0; i < a.count(); ++i) a.data()[i] = static_cast<T>(seed + 7 * i);
}

// Cuts the last byte of the file, expects the reader to stop with `message`, and puts
// the byte back.
template <class Read>
void expect_refused(const std::string& path, const std::string& message, Read read) {
  const std::string whole = ratinglab::read_file(path);
  ratinglab::write_file(path, whole.substr(0, whole.size() - 1));
  try {
    read();
    ADD_FAILURE() << path << " was read";
  } catch (const Stop& s) {
    EXPECT_EQ(s.status, 2);
    EXPECT_EQ(s.text, message);
  }
  // Restores the byte, so each call damages one file while the others stay intact.
  ratinglab::write_file(path, whole);
}

}  // namespace

TEST(PackedViews, WrittenTablesReadBackAndDamagedOnesAreRefused) {
  CatchStops stops;
  TempDir dir;
  ratinglab::make_dirs(dir / "data");
  const std::string folder = dir / "data/";
  rl::PackedViews v;
  // Three movies and N 5 ratings; the refusal messages below show userstarts sized for 480189
  // users, whatever is passed here.
  rl::size_views(v, 3, 5);
  fill(v.MOVIESTARTS, 1);
  fill(v.USERIDS, 2);
  fill(v.RATINGMOVIE, 3);
  fill(v.USERSTARTS, 4);
  fill(v.MOVIEIDS, 5);
  fill(v.RATINGUSER, 6);
  rl::Array<int32_t> map;
  // One entry per raw user id from 1 to max_raw_user, which the message at the end shows is
  // 2649429 ids.
  map.dim(1, rl::max_raw_user);
  fill(map, -9);
  rl::Array<int16_t> dates;
  dates.dim(0, 4);
  // Five dates, one per rating of N 5.
  fill(dates, 2648);
  rl::write_views(v, folder);
  rl::write_longuserids(map, folder);
  rl::write_sdates(dates, folder);

  rl::PackedViews back;
  // Only the movie count is passed; N comes from the length of ratingmovie.dat.
  rl::read_views(back, 3, folder);
  EXPECT_EQ(bytes(back.MOVIESTARTS), bytes(v.MOVIESTARTS));
  EXPECT_EQ(bytes(back.USERIDS), bytes(v.USERIDS));
  EXPECT_EQ(bytes(back.RATINGMOVIE), bytes(v.RATINGMOVIE));
  EXPECT_EQ(bytes(back.USERSTARTS), bytes(v.USERSTARTS));
  EXPECT_EQ(bytes(back.MOVIEIDS), bytes(v.MOVIEIDS));
  EXPECT_EQ(bytes(back.RATINGUSER), bytes(v.RATINGUSER));
  rl::Array<int32_t> map_back;
  rl::read_longuserids(map_back, folder);
  EXPECT_EQ(bytes(map_back), bytes(map));
  rl::Array<int16_t> dates_back;
  rl::read_sdates(dates_back, folder);
  EXPECT_EQ(bytes(dates_back), bytes(dates));
  // 2648 is 0x0A58, so the file starts with its low byte 0x58 and then 0x0A.
  EXPECT_EQ(ratinglab::read_file(folder + "sdates.dat").substr(0, 2), "\x58\x0a");

  const auto read = [&] { rl::read_views(back, 3, folder); };
  const std::string d = folder;
  // Four bytes per start, with movies + 1 starts: 4 * (3 + 1) = 16.
  expect_refused(d + "moviestarts.dat",
                 d + "moviestarts.dat: movies 3 gives 16 bytes, the file holds 15", read);
  expect_refused(d + "userids.dat", d + "userids.dat: N 5 gives 20 bytes, the file holds 19", read);
  // Users are fixed at 480189: 4 * (480189 + 1) = 1920760, though only 3 movies were sized.
  expect_refused(d + "userstarts.dat",
                 d + "userstarts.dat: users 480189 gives 1920760 bytes, the file holds 1920759", read);
  // Movie ids take 2 bytes each and ratings 1 byte each, giving 10 and 5 bytes for N 5.
  expect_refused(d + "movieids.dat", d + "movieids.dat: N 5 gives 10 bytes, the file holds 9", read);
  expect_refused(d + "ratinguser.dat", d + "ratinguser.dat: N 5 gives 5 bytes, the file holds 4", read);
  // A shorter ratingmovie.dat is a smaller N, which the other views do not fit.
  expect_refused(d + "ratingmovie.dat", d + "userids.dat: N 4 gives 16 bytes, the file holds 20", read);
  expect_refused(d + "longuserids.dat",
                 d + "longuserids.dat: raw user ids 2649429 gives 10597716 bytes, the file holds 10597715",
                 [&] { rl::read_longuserids(map_back, folder); });
  expect_refused(d + "sdates.dat", d + "sdates.dat: N 5 gives 10 bytes, the file holds 9",
                 [&] { rl::read_sdates(dates_back, folder); });
}

TEST(NeighbourLists, WrittenListsReadBackAndDamagedOnesAreRefused) {
  CatchStops stops;
  TempDir dir;
  const std::string folder = dir.path + "/";
  rl::NeighbourLists g;
  g.RMSE.dim(0, 3);
  g.RMSE_MOVIES.dim(0, 3);
  g.PRIMARY_MOVIES.dim(0, 1);
  g.GROUP_START.dim(0, 2);
  fill(g.RMSE, 1);
  fill(g.RMSE_MOVIES, 2);
  fill(g.PRIMARY_MOVIES, 3);
  // Starts 0, 1 and 4 bound two groups; the last start, 4, equals the four RMSE entries.
  g.GROUP_START(0) = 0, g.GROUP_START(1) = 1, g.GROUP_START(2) = 4;
  rl::write_neighbour_lists(g, folder);

  rl::NeighbourLists back;
  rl::read_neighbour_lists(back, 2, folder);
  EXPECT_EQ(bytes(back.RMSE), bytes(g.RMSE));
  EXPECT_EQ(bytes(back.RMSE_MOVIES), bytes(g.RMSE_MOVIES));
  EXPECT_EQ(bytes(back.PRIMARY_MOVIES), bytes(g.PRIMARY_MOVIES));
  EXPECT_EQ(bytes(back.GROUP_START), bytes(g.GROUP_START));

  const auto read = [&] { rl::read_neighbour_lists(back, 2, folder); };
  // T is 4 entries, each 4 bytes in rmse.dat and 2 bytes in rmseMovies.dat.
  expect_refused(folder + "rmse.dat", folder + "rmse.dat: T 4 gives 16 bytes, the file holds 15", read);
  expect_refused(folder + "rmseMovies.dat",
                 folder + "rmseMovies.dat: T 4 gives 8 bytes, the file holds 7", read);
  // 2 primaries give 3 starts of 4 bytes each and 2 primary movies of 2 bytes each.
  expect_refused(folder + "rmseStart.dat",
                 folder + "rmseStart.dat: primaries 2 gives 12 bytes, the file holds 11", read);
  expect_refused(folder + "rmseMoviesPrimary.dat",
                 folder + "rmseMoviesPrimary.dat: primaries 2 gives 4 bytes, the file holds 3", read);
}
