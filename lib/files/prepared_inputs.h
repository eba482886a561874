// The prepared inputs: record files that prepare_inputs writes from a raw dataset and
// that the category chain, the bin test, the predictor and the error reports read.
// Each layout is described once here, its reader beside its writer.
//
//   userdata1.dat     NMOVIES, NRATINGS, NUSERS (int32); UEND int32 [0..NUSERS];
//                     UMOVIE uint16 [1..NRATINGS]; USTARS uint8 [1..NRATINGS].
//                     Exactly 16 + 4 NUSERS + 3 NRATINGS bytes.
//   shortuserids2.dat SHORTID int32 [1..2649429]: raw user id -> short user index.
//   statistics.dat    USIZE int32 [0..users], USTAT int32 [1..users], MSTAT int32
//                     [1..movies], for the counts the reader takes.
//   movieend.dat      MEND int32 [0..17770].
//   probe.dat         PROBE_MOVIES (A), PROBE_COUNT (B) (int32); PEND int32 [0..A];
//                     PMOVIE int32 [1..A+1]; PUSER int32 [1..B]; PSTARS uint8 [1..B].
//                     Exactly 16 + 8 A + 5 B bytes. In the working folder.
//   movienames.dat    per movie 1..movies a uint16 length L and L name bytes; then
//                     MWORD uint16 [1..movies].
//   scores.dat        uint8 [1..ratings]: the training stars in movie-major order.
//   userids2.dat      int32 [1..ratings]: the short user index of each of them.
//
// The fixed-size tables (SHORTID, statistics, MEND, scores, user ids) follow the
// short-read rule: a shorter file leaves the rest of the table zero. The two files
// whose header sizes their tables must have exactly the length the header gives, so a
// damaged header never sizes tables beyond what the file holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "array.h"
#include "dataset.h"
#include "file_spec.h"
#include "paths.h"

namespace rl {

namespace files {
inline const FileSpec userdata1{"userdata1.dat", dataset_folder, "prepare_inputs"};
inline const FileSpec shortuserids2{"shortuserids2.dat", dataset_folder, "prepare_inputs"};
inline const FileSpec statistics{"statistics.dat", dataset_folder, "prepare_inputs"};
inline const FileSpec movieend{"movieend.dat", dataset_folder, "prepare_inputs"};
inline const FileSpec probe{"probe.dat", "", "prepare_inputs"};
inline const FileSpec movienames{"movienames.dat", dataset_folder, "prepare_inputs"};
inline const FileSpec scores{"scores.dat", dataset_folder, "prepare_inputs"};
inline const FileSpec userids2{"userids2.dat", dataset_folder, "prepare_inputs"};
}  // namespace files

// "userdata1.dat": the training ratings grouped by short user index.
struct UserData {
  int32_t NMOVIES = 0, NRATINGS = 0, NUSERS = 0;
  Array<int32_t> UEND;    // [0..NUSERS]
  Array<uint16_t> UMOVIE; // [1..NRATINGS]
  Array<uint8_t> USTARS;  // [1..NRATINGS]
};

// "probe.dat": the probe ratings grouped by movie.
struct ProbeList {
  int32_t PROBE_MOVIES = 0, PROBE_COUNT = 0;
  Array<int32_t> PEND;    // [0..A]
  Array<int32_t> PMOVIE;  // [1..A+1]
  Array<int32_t> PUSER;   // [1..B]
  Array<uint8_t> PSTARS;  // [1..B]
};

// "statistics.dat", sized for the counts its reader takes.
struct Statistics {
  Array<int32_t> USIZE;  // [0..users]
  Array<int32_t> USTAT;  // [1..users]
  Array<int32_t> MSTAT;  // [1..movies]
};

// "movienames.dat".
struct MovieNames {
  std::vector<std::string> MNAME;  // [1..movies]; entry 0 unused
  Array<uint16_t> MWORD;           // [1..movies]
};

int64_t userdata_bytes(int64_t users, int64_t ratings);
int64_t probe_bytes(int64_t movies, int64_t count);

// The tables in file order, for readers that check every read: "probe.dat" after its
// two counts (PEND, PMOVIE, PUSER, PSTARS) and "statistics.dat" (USIZE, USTAT, MSTAT).
std::vector<TableShape> probe_tables(int64_t movies, int64_t count);
std::vector<TableShape> statistics_tables(int64_t users, int64_t movies);

// Readers open the file in binary mode in slot 1, read the header scalars and then
// every table whole in file order, and close the slot. A used input that is missing or
// empty stops the program (exit 2, naming its writer); a loaded-only one that is
// missing warns once and leaves its tables zero. Nothing is ever created.
void read_userdata(const std::string& path, UserData& d);
void read_shortids(const std::string& path, Array<int32_t>& SHORTID, Need need);
void read_statistics(const std::string& path, int32_t users, int32_t movies, Statistics& s,
                     Need need);
// One get_array at position 1, then every slot is closed. Loaded only.
void read_movieend(const std::string& path, Array<int32_t>& MEND);
void read_probe(const std::string& path, ProbeList& p);
void read_movie_names(const std::string& path, int32_t movies, MovieNames& n);
// Loaded only: the full-size tables stay untouched zero pages where the file is short.
void read_scores(const std::string& path, Array<uint8_t>& SCORES);    // [1..100480507]
void read_userids2(const std::string& path, Array<int32_t>& USERIDS); // [1..100480507]

// Writers: output mode, every table whole in file order.
void write_userdata(const std::string& path, const UserData& d);
void write_shortids(const std::string& path, const Array<int32_t>& SHORTID);
void write_statistics(const std::string& path, const Statistics& s);
void write_movieend(const std::string& path, const Array<int32_t>& MEND);
void write_probe(const std::string& path, const ProbeList& p);
void write_movie_names(const std::string& path, const MovieNames& n);
void write_scores(const std::string& path, const Array<uint8_t>& SCORES);
void write_userids2(const std::string& path, const Array<int32_t>& USERIDS);

// Invariant checks (exit status 2 with the file, field, position and value):
// UEND[0] = 0, non-decreasing, UEND[NUSERS] = NRATINGS; every movie in 1..max_movie
// and, per user, strictly ascending; every star in 1..5.
void check_userdata(const std::string& file, const UserData& d, int32_t max_movie);
// PEND strictly increasing with PEND[A] = B; PMOVIE[1..A] in 1..17770; PUSER in
// 1..2649429 and mapping through SHORTID to 1..users; PSTARS in 1..5.
void check_probe(const std::string& file, const ProbeList& p, const Array<int32_t>& SHORTID,
                 int32_t users);

}  // namespace rl
