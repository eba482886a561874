/*
 * Writes and reads "swapn2.dat" as three tables back to back, using file slot 1 of the record-file
 * layer. Callers first find the user count with bin_maps_users from the file's length, then pass
 * it to read_bin_maps, which sizes the tables and fills them.
 */
#include "bin_maps.h"

#include "fail.h"
#include "record_file.h"

namespace rl {

int64_t bin_maps_bytes(int64_t users, int64_t ncat) {
  // Per user and category: 5 x 2 bytes of BINRATING, 5 x 2 of BINERROR and 4 of CATERROR, 24 in
  // all.
  return layout_bytes(0, {{users, 24 * ncat}});
}

void write_bin_maps(const std::string& path, const Array<uint16_t>& BINRATING,
                    const Array<uint16_t>& BINERROR, const Array<int32_t>& CATERROR) {
  open_file(path, output_mode, 1);
  put_array(1, 0, BINRATING);
  put_array(1, 0, BINERROR);
  put_array(1, 0, CATERROR);
  close_file(1);
}

int32_t bin_maps_users(const std::string& path, int32_t ncat, int32_t preferred) {
  const std::string mapped = map_path(path);
  // With categories the maps are an input the predictor computes with; with none the
  // file is empty by its layout.
  if (ncat > 0) check_input({path, files::swapn2.writer, Need::used});
  const int64_t length = length_of(mapped);
  if (ncat <= 0) {
    if (length > 0) fail_length(mapped, field_text("NCAT", ncat), 0, length);
    return preferred;
  }
  const int64_t per_user = 24 * static_cast<int64_t>(ncat);
  // An exact fit to the preferred count wins. With 2 categories a user takes 48 bytes, so 4800
  // bytes with preferred 100 returns 100, and 4848 returns 101.
  if (length == per_user * preferred) return preferred;
  if (length % per_user != 0 || length / per_user > 2147483647)
    fail_input(mapped + ": length " + std::to_string(length) + " fits no user count for " +
               std::to_string(ncat) + " categories (users x " + std::to_string(per_user) +
               " bytes)");
  return static_cast<int32_t>(length / per_user);
}

void read_bin_maps(const std::string& path, int32_t users, int32_t ncat,
                   Array<uint16_t>& BINRATING, Array<uint16_t>& BINERROR,
                   Array<uint32_t>& CATERROR) {
  const std::string mapped = map_path(path);
  // The tables are sized before the category check, so with no categories they end up empty (zero
  // extent) instead of keeping earlier contents.
  dim_named(BINRATING, "BINRATING", mapped, 1, users, 1, ncat, 1, 5);
  dim_named(BINERROR, "BINERROR", mapped, 1, users, 1, ncat, 1, 5);
  dim_named(CATERROR, "CATERROR", mapped, 1, users, 1, ncat);
  if (ncat <= 0) return;
  open_file(path, binary_mode, 1);
  get_array(1, 0, BINRATING);
  get_array(1, 0, BINERROR);
  get_array(1, 0, CATERROR);
  close_file(1);
}

}  // namespace rl
