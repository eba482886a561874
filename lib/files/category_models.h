// The category model files that the builder writes and the bin test, the predictor
// and the error reports read, and the member files that pass member lists from one
// builder run to the next. Each layout is described once here.
//
//   weights.dat    NCAT int32; BINSCORE uint8 [1..NCAT, 1..movies];
//                  USERSCORE int32 [1..users, 1..NCAT]:
//                  4 + NCAT x movies + 4 x users x NCAT bytes.
//   weightsb.dat   NCAT int32; UBIN uint16 [1..users, 1..NCAT];
//                  MOVBIN uint16 [1..NCAT, 1..movies]; USERSCORE int32 [1..users, 1..NCAT];
//                  MOVSPREAD uint16 [1..NCAT, 1..movies]:
//                  4 + 4 x NCAT x movies + 6 x users x NCAT bytes.
//   catbinweights1.dat, catbinweights2.dat
//                  MEMBERS int32 [1..NCAT, 1..NSLOT], no header: the reader sizes the
//                  table; a file of another length gets one warning naming both sizes.
//
// Neither model file carries the movie or user count: each reader takes them from its
// own source (the user count may also be found from the file's length).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "array.h"
#include "file_spec.h"
#include "paths.h"

namespace rl {

namespace files {
inline const FileSpec weights{"weights.dat", dataset_folder, "catbuild_3 .. catbuild_7"};
inline const FileSpec weightsb{"weightsb.dat", dataset_folder, "catbuild_1 or catbuild_2"};
inline const FileSpec catbinweights1{
    "catbinweights1.dat", dataset_folder,
    "a growing run (catbuild_3_grow .. catbuild_7_grow) or catbuild_6"};
inline const FileSpec catbinweights2{
    "catbinweights2.dat", dataset_folder,
    "catbuild_3 .. catbuild_7 (or is a copy of a growing run's catbinweights1.dat)"};
}  // namespace files

enum class ModelLayout { weights, weightsb };

const char* layout_name(ModelLayout layout);

// The tables of a model file of the layout after its NCAT, in file order:
//   weights.dat   BINSCORE, USERSCORE
//   weightsb.dat  UBIN, MOVBIN, USERSCORE, MOVSPREAD
std::vector<TableShape> model_tables(ModelLayout layout, int64_t ncat, int64_t movies,
                                     int64_t users);

// Bytes of a model file of the layout.
int64_t model_bytes(ModelLayout layout, int64_t ncat, int64_t movies, int64_t users);

// The user count whose layout a file of this length fits exactly: `preferred` when it
// fits that, otherwise the one other count of at least one user it fits, or -1 when it
// fits none (a negative ncat fits none). With no categories every count fits a 4-byte
// file, and the preferred count is taken.
int64_t model_users(ModelLayout layout, int64_t ncat, int64_t movies, int64_t length,
                    int64_t preferred);

// "weights.dat" as read whole.
struct WeightsModel {
  int32_t NCAT = 0;
  Array<uint8_t> BINSCORE;   // [1..NCAT, 1..movies]
  Array<int32_t> USERSCORE;  // [1..users, 1..NCAT]
};

// The whole file for the given movie and user counts: its length must be exactly the
// layout's for the NCAT it starts with.
void read_weights(const std::string& path, int32_t movies, int32_t users, WeightsModel& m);

// The whole file with the user count its length fits (model_users, `preferred` first);
// a length that fits no count stops (exit 2). Returns the user count.
int64_t read_weights_fitting(const std::string& path, int32_t movies, int64_t preferred,
                             WeightsModel& m);

// NCAT and BINSCORE only (the user rows are not read): the file must fit a whole user
// count, which is returned.
int64_t read_weights_binscore(const std::string& path, int32_t movies, WeightsModel& m);

// Every BINSCORE entry is a bin 0..5 (it indexes five-entry tables); exit 2 otherwise.
void check_binscore(const std::string& path, const Array<uint8_t>& BINSCORE);

void write_weights(const std::string& path, int32_t NCAT, const Array<uint8_t>& BINSCORE,
                   const Array<int32_t>& USERSCORE);
void write_weightsb(const std::string& path, int32_t NCAT, const Array<uint16_t>& UBIN,
                    const Array<uint16_t>& MOVBIN, const Array<int32_t>& USERSCORE,
                    const Array<uint16_t>& MOVSPREAD);

// Fills the member table as sized by the caller from the file (a used input: missing
// or empty stops, naming `writer`). A file of another length than the table warns once
// with both sizes; a shorter one leaves the rest of the table empty, a longer one is
// read only as far as the table reaches. Every entry must be a user number 0..users.
void read_member_file(const std::string& path, const std::string& writer, int32_t users,
                      Array<int32_t>& MEMBERS);
void write_member_file(const std::string& path, const Array<int32_t>& MEMBERS);

}  // namespace rl
