#include "model_files.h"

#include <filesystem>

#include "fail.h"
#include "paths.h"
#include "record_file.h"

namespace cb {

void read_userdata_file(const std::string& path, rl::UserData& d) {
  // Counts beyond what the tables allow stop the run.
  rl::read_userdata(path, d);
}

void read_member_file(const std::string& path, int32_t nusers, rl::Array<int32_t>& MEMBERS) {
  std::error_code ec;
  const bool existed = std::filesystem::exists(rl::map_path(path), ec);
  rl::open_file(path, rl::binary_mode, 1);
  const int64_t length = rl::file_length(1);
  rl::get_array(1, 0, MEMBERS);
  rl::close_file(1);
  // The file carries no shape; a length that does not match the table usually means
  // it was written by a configuration of another shape.
  if (existed && length != static_cast<int64_t>(MEMBERS.bytes()))
    rl::warn(rl::map_path(path) + ": the file holds " + std::to_string(length) +
             " bytes, the member table read from it takes " + std::to_string(MEMBERS.bytes()) +
             " bytes (" + std::to_string(MEMBERS.extent(0)) + " x " +
             std::to_string(MEMBERS.extent(1)) + " entries)");
  // Every entry is a user number or 0 (empty): anything else would index outside the
  // rating lists.
  const int32_t* e = MEMBERS.data();
  for (int64_t i = 0; i < MEMBERS.count(); ++i)
    if (e[i] < 0 || e[i] > nusers)
      rl::fail_value(path, "MEMBERS", i + 1, e[i], "0.." + std::to_string(nusers));
}

void write_member_file(const std::string& path, const rl::Array<int32_t>& MEMBERS) {
  rl::open_file(path, rl::output_mode, 1);
  rl::put_array(1, 0, MEMBERS);
  rl::close_file(1);
}

void write_weights(const std::string& path, const Model& model) {
  rl::open_file(path, rl::output_mode, 1);
  rl::put_value(1, 0, model.NCAT);
  rl::put_array(1, 0, model.BINSCORE);
  rl::put_array(1, 0, model.USERSCORE);
  rl::close_file(1);
}

void write_weightsb(const std::string& path, const Model& model) {
  rl::open_file(path, rl::output_mode, 1);
  rl::put_value(1, 0, model.NCAT);
  rl::put_array(1, 0, model.UBIN);
  rl::put_array(1, 0, model.MOVBIN);
  rl::put_array(1, 0, model.USERSCORE);
  rl::put_array(1, 0, model.MOVSPREAD);
  rl::close_file(1);
}

}  // namespace cb
