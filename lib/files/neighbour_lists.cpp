/*
 * Writes and reads the four neighbour-list tables of a chosen folder, checking each file's length
 * against its element count before the table is sized and loaded. Reading runs in two stages: the
 * group-start and primary tables are sized from the caller's count, and the last group start then
 * sizes the value and candidate tables.
 */
#include "neighbour_lists.h"

#include <climits>

#include "paths.h"

namespace rl {

namespace {

// A table of no elements is an empty file, which is there all the same.
void require_table(std::string_view folder, const FileSpec& spec, const std::string& fields,
                   int64_t count, int64_t width) {
  const std::string mapped = map_path(spec.path_in(folder));
  const int64_t length = length_of(mapped);
  // check_input runs unless the file exists and the table is empty, so a zero-element table is
  // satisfied by an existing empty file.
  if (length < 0 || count > 0) check_input(spec.input_in(folder));
  require_length(mapped, fields, layout_bytes(0, {{count, width}}), length);
}

}  // namespace

void write_neighbour_lists(const NeighbourLists& lists, std::string_view folder) {
  save_array(files::rmse.path_in(folder), lists.RMSE);
  save_array(files::rmse_movies.path_in(folder), lists.RMSE_MOVIES);
  save_array(files::rmse_movies_primary.path_in(folder), lists.PRIMARY_MOVIES);
  save_array(files::rmse_start.path_in(folder), lists.GROUP_START);
}

void read_neighbour_lists(NeighbourLists& lists, int32_t primaries, std::string_view folder) {
  const std::string groups = field_text("primaries", primaries);
  // Taken in int64 so that primaries + 1 cannot overflow. For 533 primaries the start file must
  // hold 4 x 534 = 2136 bytes.
  require_table(folder, files::rmse_start, groups, int64_t{primaries} + 1, 4);
  require_table(folder, files::rmse_movies_primary, groups, primaries, 2);
  lists.GROUP_START.dim(0, primaries);
  lists.PRIMARY_MOVIES.dim(0, primaries - 1);
  load_array(files::rmse_start.path_in(folder), lists.GROUP_START);
  load_array(files::rmse_movies_primary.path_in(folder), lists.PRIMARY_MOVIES);

  const int32_t t = lists.GROUP_START(primaries);
  // A negative T stops here, before it sizes anything. T = 0 leaves both tables empty.
  check_count(map_path(files::rmse_start.path_in(folder)), "last group start T", t, 0, INT32_MAX);
  require_table(folder, files::rmse, field_text("T", t), t, 4);
  require_table(folder, files::rmse_movies, field_text("T", t), t, 2);
  lists.RMSE.dim(0, t - 1);
  lists.RMSE_MOVIES.dim(0, t - 1);
  load_array(files::rmse.path_in(folder), lists.RMSE);
  load_array(files::rmse_movies.path_in(folder), lists.RMSE_MOVIES);
}

void open_rmse_trace(int slot, std::string_view folder) {
  open_file(files::rmse_trace.path_in(folder), output_mode, slot);
}

}  // namespace rl
