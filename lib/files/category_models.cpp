/*
 * Reads and writes the two category model layouts and the member files through file slot 1 of the
 * record-file layer. A model is a 4-byte NCAT, a fixed part of NCAT x movies entries, and one row
 * per user of NCAT entries. open_model reads and checks NCAT against the length before any table
 * is sized. When the caller lets the file decide, fitting_users derives the user count from the
 * length. Readers keep slot 1 open from open_model through the table reads and close it at the
 * end.
 */
#include "category_models.h"

#include <cstdint>

#include "dataset.h"
#include "fail.h"
#include "record_file.h"

namespace rl {

namespace {

// A model file is a part that does not depend on the user count plus a row per user.
int64_t fixed_bytes(ModelLayout layout, int64_t ncat, int64_t movies) {
  // Bytes per category and movie: 1 for the uint8 BINSCORE, or 2 + 2 for the uint16 MOVBIN and
  // MOVSPREAD.
  int64_t per_movie = layout == ModelLayout::weights ? 1 : 4;  // BINSCORE, or MOVBIN + MOVSPREAD
  return layout_bytes(4, {{ncat, per_movie * movies}});
}

int64_t user_row_bytes(ModelLayout layout, int64_t ncat) {
  // Bytes per user and category: 4 for the int32 USERSCORE, plus 2 for the uint16 UBIN in
  // "weightsb.dat".
  return (layout == ModelLayout::weights ? 4 : 6) * ncat;  // USERSCORE, or UBIN + USERSCORE
}

// Opens the model file and reads NCAT; a NCAT that alone would need more bytes than
// the file holds stops before anything is sized.
int32_t open_model(const std::string& path, ModelLayout layout, int32_t movies,
                   int64_t& length) {
  check_input({path, layout == ModelLayout::weights ? files::weights.writer
                                                    : files::weightsb.writer,
               Need::used});
  open_file(path, binary_mode, 1);
  length = file_length(1);
  int32_t ncat = 0;
  get_value(1, 0, ncat);
  const std::string mapped = map_path(path);
  if (length < 4) fail_length(mapped, "NCAT", 4, length);
  // NCAT may not be negative. The fixed-part check that follows stops a damaged NCAT with a length
  // message before any table is sized.
  check_count(mapped, "NCAT", ncat, 0, 2147483647);
  if (fixed_bytes(layout, ncat, movies) > length)
    fail_length(mapped, field_text("NCAT", ncat), fixed_bytes(layout, ncat, movies), length);
  return ncat;
}

// The user count a model file of this length fits; stops (exit 2) when it fits none.
int64_t fitting_users(const std::string& path, ModelLayout layout, int32_t ncat, int32_t movies,
                      int64_t length, int64_t preferred) {
  // model_users returns -1 when no count fits, which is turned into a stop here.
  const int64_t users = model_users(layout, ncat, movies, length, preferred);
  if (users < 0)
    fail_input(map_path(path) + ": its " + std::to_string(length) + " bytes fit the " +
               layout_name(layout) + " layout with " + field_text("NCAT", ncat) +
               " for no user count");
  return users;
}

}  // namespace

const char* layout_name(ModelLayout layout) {
  return layout == ModelLayout::weights ? "weights.dat" : "weightsb.dat";
}

std::vector<TableShape> model_tables(ModelLayout layout, int64_t ncat, int64_t movies,
                                     int64_t users) {
  if (layout == ModelLayout::weights)
    return {{"BINSCORE", 2, 1, ncat, 1, movies, 1}, {"USERSCORE", 2, 1, users, 1, ncat, 4}};
  return {{"UBIN", 2, 1, users, 1, ncat, 2},
          {"MOVBIN", 2, 1, ncat, 1, movies, 2},
          {"USERSCORE", 2, 1, users, 1, ncat, 4},
          {"MOVSPREAD", 2, 1, ncat, 1, movies, 2}};
}

int64_t model_bytes(ModelLayout layout, int64_t ncat, int64_t movies, int64_t users) {
  return tables_bytes(4, model_tables(layout, ncat, movies, users));
}

int64_t model_users(ModelLayout layout, int64_t ncat, int64_t movies, int64_t length,
                    int64_t preferred) {
  // Beyond 2^31 categories no file of a 64-bit length fits, and the products stay small.
  if (ncat < 0 || ncat > INT32_MAX) return -1;
  // With no categories the file is NCAT alone, and any user count fits 4 bytes, so the preferred
  // one is returned.
  if (ncat == 0) return length == 4 ? preferred : -1;
  if (length == model_bytes(layout, ncat, movies, preferred)) return preferred;
  // Otherwise the bytes after the fixed part must be a whole, non-zero number of user rows. For
  // "weights.dat" with 2 categories and 17770 movies the fixed part is 4 + 35540 = 35544 and a row
  // is 8 bytes, so 35544 + 800 bytes gives 100 users.
  int64_t rest = length - fixed_bytes(layout, ncat, movies), row = user_row_bytes(layout, ncat);
  if (rest < row || rest % row != 0 || rest / row > INT32_MAX) return -1;
  return rest / row;
}

void read_weights(const std::string& path, int32_t movies, int32_t users, WeightsModel& m) {
  int64_t length = 0;
  m.NCAT = open_model(path, ModelLayout::weights, movies, length);
  // The length must match this user count exactly; no other count is tried here.
  require_length(map_path(path), field_text("NCAT", m.NCAT),
                 model_bytes(ModelLayout::weights, m.NCAT, movies, users), length);
  const std::string mapped = map_path(path);
  dim_named(m.BINSCORE, "BINSCORE", mapped, 1, m.NCAT, 1, movies);
  dim_named(m.USERSCORE, "USERSCORE", mapped, 1, users, 1, m.NCAT);
  // The tables are read in file order, going on from just after NCAT.
  get_array(1, 0, m.BINSCORE);
  get_array(1, 0, m.USERSCORE);
  close_file(1);
}

int64_t read_weights_fitting(const std::string& path, int32_t movies, int64_t preferred,
                             WeightsModel& m) {
  int64_t length = 0;
  m.NCAT = open_model(path, ModelLayout::weights, movies, length);
  // Slot 1 is closed because read_weights opens the file again and rereads NCAT.
  close_file(1);
  const int64_t users =
      fitting_users(path, ModelLayout::weights, m.NCAT, movies, length, preferred);
  // A count that model_users derives from the length is at most INT32_MAX.
  read_weights(path, movies, static_cast<int32_t>(users), m);
  return users;
}

int64_t read_weights_binscore(const std::string& path, int32_t movies, WeightsModel& m) {
  int64_t length = 0;
  m.NCAT = open_model(path, ModelLayout::weights, movies, length);
  // The full user count is only the preferred guess. The user rows are never read, so the count is
  // just returned.
  const int64_t users =
      fitting_users(path, ModelLayout::weights, m.NCAT, movies, length, full_users);
  dim_named(m.BINSCORE, "BINSCORE", map_path(path), 1, m.NCAT, 1, movies);
  get_array(1, 0, m.BINSCORE);
  close_file(1);
  return users;
}

void check_binscore(const std::string& path, const Array<uint8_t>& BINSCORE) {
  if (BINSCORE.count() == 0) return;
  // The table is row-major and zero-based here: category j, movie m is at j x movies + m, and the
  // message reports both numbers one-based.
  const int64_t ncat = BINSCORE.extent(0), movies = BINSCORE.extent(1);
  const uint8_t* b = BINSCORE.data();
  for (int64_t j = 0; j < ncat; ++j)
    for (int64_t m = 0; m < movies; ++m)
      if (b[j * movies + m] > 5)
        fail_input(map_path(path) + ": BINSCORE at category " + std::to_string(j + 1) +
                   ", movie " + std::to_string(m + 1) + " holds " +
                   std::to_string(b[j * movies + m]) + ", expected 0..5");
}

void write_weights(const std::string& path, int32_t NCAT, const Array<uint8_t>& BINSCORE,
                   const Array<int32_t>& USERSCORE) {
  open_file(path, output_mode, 1);
  put_value(1, 0, NCAT);
  put_array(1, 0, BINSCORE);
  put_array(1, 0, USERSCORE);
  close_file(1);
}

void write_weightsb(const std::string& path, int32_t NCAT, const Array<uint16_t>& UBIN,
                    const Array<uint16_t>& MOVBIN, const Array<int32_t>& USERSCORE,
                    const Array<uint16_t>& MOVSPREAD) {
  open_file(path, output_mode, 1);
  put_value(1, 0, NCAT);
  put_array(1, 0, UBIN);
  put_array(1, 0, MOVBIN);
  put_array(1, 0, USERSCORE);
  put_array(1, 0, MOVSPREAD);
  close_file(1);
}

void read_member_file(const std::string& path, const std::string& writer, int32_t users,
                      Array<int32_t>& MEMBERS) {
  check_input({path, writer, Need::used});
  const std::string mapped = map_path(path);
  open_file(path, binary_mode, 1);
  // The length is taken before the read so it can be compared with the table's byte count
  // afterwards.
  const int64_t length = file_length(1);
  get_array(1, 0, MEMBERS);
  close_file(1);
  // The file carries no shape; a length that does not match the table usually means
  // it was written by a configuration of another shape.
  if (length != static_cast<int64_t>(MEMBERS.bytes()))
    warn(mapped + ": the file holds " + std::to_string(length) +
         " bytes, the member table read from it takes " + std::to_string(MEMBERS.bytes()) +
         " bytes (" + std::to_string(MEMBERS.extent(0)) + " x " +
         std::to_string(MEMBERS.extent(1)) + " entries)");
  // Every entry is a user number or 0 (empty): anything else would index outside the
  // rating lists.
  const int32_t* e = MEMBERS.data();
  // Every entry is checked, including those a short file left as 0, which is allowed as an empty
  // slot.
  for (int64_t i = 0; i < MEMBERS.count(); ++i)
    if (e[i] < 0 || e[i] > users)
      fail_value(path, "MEMBERS", i + 1, e[i], "0.." + std::to_string(users));
}

void write_member_file(const std::string& path, const Array<int32_t>& MEMBERS) {
  open_file(path, output_mode, 1);
  put_array(1, 0, MEMBERS);
  close_file(1);
}

}  // namespace rl
