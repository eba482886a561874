/*
 * Moves the packed training views, the user id map and the rating dates between arrays and their
 * files under a chosen folder. Readers first check each input, take N from the length of the
 * one-byte-per-entry movie-major star file, and require every other file to hold exactly its
 * layout's bytes before any array is sized and loaded. Writers save each table whole in a fixed
 * order, and the rvalue writer frees each table once its file is written.
 */
#include "packed_views.h"

#include <climits>

#include "dataset.h"
#include "paths.h"
#include "print.h"

namespace rl {

namespace {

std::string mapped_in(std::string_view folder, const FileSpec& spec) {
  return map_path(spec.path_in(folder));
}

// The file must hold exactly `count` elements of `width` bytes; `fields` names where
// the count comes from.
void require_table(std::string_view folder, const FileSpec& spec, const std::string& fields,
                   int64_t count, int64_t width) {
  const std::string mapped = mapped_in(folder, spec);
  // Here length_of's -1 for a missing file goes straight into the comparison; every caller runs
  // check_input first.
  require_length(mapped, fields, layout_bytes(0, {{count, width}}), length_of(mapped));
}

// N, the length of "ratingmovie.dat". Entries are counted in int32 start tables, so N
// must fit one.
int64_t packed_ratings(std::string_view folder) {
  check_input(files::ratingmovie.input_in(folder));
  const std::string mapped = mapped_in(folder, files::ratingmovie);
  const int64_t n = length_of(mapped);
  // Rejects an empty file (N = 0) and any length that an int32 start entry could not hold.
  check_count(mapped, "length N", n, 1, INT32_MAX);
  return n;
}

// The views in their file order; `done` follows each table's write.
template <class Views, class Done>
void write_each_view(Views& v, std::string_view folder, Done done) {
  save_array(files::moviestarts.path_in(folder), v.MOVIESTARTS);
  // done runs only after its table's save, so a table is released only once its file is written.
  done(v.MOVIESTARTS);
  save_array(files::ratingmovie.path_in(folder), v.RATINGMOVIE);
  done(v.RATINGMOVIE);
  save_array(files::userids.path_in(folder), v.USERIDS);
  done(v.USERIDS);
  save_array(files::ratinguser.path_in(folder), v.RATINGUSER);
  done(v.RATINGUSER);
  save_array(files::movieids.path_in(folder), v.MOVIEIDS);
  done(v.MOVIEIDS);
  save_array(files::userstarts.path_in(folder), v.USERSTARTS);
  done(v.USERSTARTS);
}

}  // namespace

// Example: 17770 movies give 17771 movie starts, the users give 480190 user starts, and each of
// the four entry tables gets N elements.
void size_views(PackedViews& v, int32_t movies, int64_t n) {
  v.MOVIESTARTS.dim(0, movies);
  v.USERIDS.dim(0, n - 1);
  v.RATINGMOVIE.dim(0, n - 1);
  v.USERSTARTS.dim(0, packed_users);
  v.MOVIEIDS.dim(0, n - 1);
  v.RATINGUSER.dim(0, n - 1);
}

std::vector<InputFile> view_inputs(std::string_view folder) {
  std::vector<InputFile> inputs;
  for (const FileSpec* spec : {&files::ratinguser, &files::moviestarts, &files::userids,
                               &files::ratingmovie, &files::userstarts, &files::movieids})
    inputs.push_back(spec->input_in(folder));
  return inputs;
}

void read_views(PackedViews& v, int32_t movies, std::string_view folder) {
  for (const InputFile& in : view_inputs(folder)) check_input(in);
  // ratingmovie gets no length check of its own, because its length is what defines N.
  const int64_t n = packed_ratings(folder);
  const std::string ratings = field_text("N", n);
  // For 17770 movies the file must hold 4 x 17771 = 71084 bytes.
  require_table(folder, files::moviestarts, field_text("movies", movies), int64_t{movies} + 1, 4);
  require_table(folder, files::userids, ratings, n, 4);
  require_table(folder, files::userstarts, field_text("users", packed_users), packed_users + 1, 4);
  require_table(folder, files::movieids, ratings, n, 2);
  require_table(folder, files::ratinguser, ratings, n, 1);

  size_views(v, movies, n);
  load_array(files::ratinguser.path_in(folder), v.RATINGUSER);
  load_array(files::moviestarts.path_in(folder), v.MOVIESTARTS);
  load_array(files::userids.path_in(folder), v.USERIDS);
  load_array(files::ratingmovie.path_in(folder), v.RATINGMOVIE);
  load_array(files::userstarts.path_in(folder), v.USERSTARTS);
  load_array(files::movieids.path_in(folder), v.MOVIEIDS);
}

void write_views(const PackedViews& v, std::string_view folder) {
  write_each_view(v, folder, [](const auto&) {});
}

void write_views(PackedViews&& v, std::string_view folder) {
  // Each table is released right after its own file is written, in write_each_view's order.
  write_each_view(v, folder, [](auto& table) { table.release(); });
}

void write_longuserids(const Array<int32_t>& LONGUSERIDS, std::string_view folder) {
  save_array(files::longuserids.path_in(folder), LONGUSERIDS);
}

void write_sdates(const Array<int16_t>& SDATES, std::string_view folder) {
  save_array(files::sdates.path_in(folder), SDATES);
}

void read_longuserids(Array<int32_t>& LONGUSERIDS, std::string_view folder) {
  check_input(files::longuserids.input_in(folder));
  // Raw ids run 1..max_raw_user, so the element count is max_raw_user itself and the table starts
  // at 1, not 0.
  require_table(folder, files::longuserids, field_text("raw user ids", max_raw_user),
                max_raw_user, 4);
  LONGUSERIDS.dim(1, max_raw_user);
  load_array(files::longuserids.path_in(folder), LONGUSERIDS);
}

void read_sdates(Array<int16_t>& SDATES, std::string_view folder) {
  check_input(files::sdates.input_in(folder));
  // N again comes from ratingmovie's length, so the dates must match the views' rating count.
  const int64_t n = packed_ratings(folder);
  require_table(folder, files::sdates, field_text("N", n), n, 2);
  SDATES.dim(0, n - 1);
  load_array(files::sdates.path_in(folder), SDATES);
}

void open_training_trace(int slot, std::string_view folder) {
  open_file(files::training_trace.path_in(folder), output_mode, slot);
}

void trace_rating(int slot, int32_t movie_index) {
  // Each line is the literal prefix followed by the movie index, written as an unsigned value.
  text_item(slot, "b_");
  unsigned_item(slot, static_cast<uint32_t>(movie_index), line_end);
}

}  // namespace rl
