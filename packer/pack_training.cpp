// pack_training: turns the raw training set (one text file per movie) into the packed
// movie-major and user-major tables in "data/", the raw-to-dense user map, the rating
// dates and the trace of one user's ratings.
//
// The raw files are read once, ahead of time, by worker threads (MovieReader); the
// counting pass and the filling pass then walk the parsed ratings in movie order, so
// dense ids, table contents and console text are those of two passes over the files.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "movie_file_name.h"
#include "pack_stages.h"
#include "ratinglab.h"

namespace {

using pack::PackRun;

const char* const raw_writer =
    "make_dataset or import_ratings (or comes with the dataset's own download)";

rl::Usage pack_training_usage() {
  rl::Usage u;
  u.name = "pack_training";
  u.synopsis = "pack_training";
  u.purpose =
      "Packs the raw training set (one text file per movie) into a movie-major and a\n"
      "user-major view of every rating, the raw-to-dense user id map and the rating dates\n"
      "(for movie_rmse), and traces the ratings of dense user 22797.";
  // A folder, so it is checked by check_raw_folder, not by rl::check_inputs.
  u.inputs = {{pack::raw_folder, raw_writer, rl::Need::used}};
  namespace f = rl::files;
  for (const rl::FileSpec* out : {&f::longuserids, &f::training_trace, &f::sdates, &f::moviestarts,
                                  &f::ratingmovie, &f::userids, &f::ratinguser, &f::movieids,
                                  &f::userstarts})
    u.outputs.push_back(out->path());
  u.notes =
      "The raw folder holds mv_0000001.txt .. mv_0017770.txt; a missing file counts as a\n"
      "movie without ratings, but a folder without any of them stops the run. data/ must\n"
      "exist.";
  return u;
}

// Real sets may lack single movies, so only a folder without any raw movie file stops
// the run (exit 2), before anything is read or written.
void check_raw_folder(const rl::InputFile& raw) {
  namespace fs = std::filesystem;
  const std::string mapped = rl::map_path(raw.path);
  const fs::path folder = fs::path(mapped).parent_path();  // without the trailing slash
  std::error_code ec;
  if (!fs::exists(folder, ec)) rl::fail_input(mapped + " is missing; it is written by " + raw.writer);
  if (!fs::is_directory(folder, ec))
    rl::fail_input(mapped + " is not a folder; the raw movie files are written by " + raw.writer);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    int movie = rl::movie_of_file_name(it->path().filename().string());
    if (movie >= 1 && movie <= rl::packed_movies) return;
  }
  rl::fail_input(mapped + " holds no raw movie file (mv_0000001.txt .. mv_0017770.txt); they are written by " +
                 raw.writer);
}

void say(const char* text) { rl::text_item(rl::console_slot, text, rl::line_end); }

void clear_row(int row) {
  rl::console_locate(row, 1, true);
  rl::text_item(rl::console_slot, std::string(60, ' '), rl::line_end);
}

// Clears the rows and shows the step on row 3.
void show_step(std::initializer_list<int> cleared, const char* text) {
  for (int row : cleared) clear_row(row);
  rl::console_locate(3, 1, true);
  say(text);
}

void show_movie(int i) {
  rl::console_locate(4, 1, true);
  rl::text_item(rl::console_slot, "Working on movie nominal ID: ");
  rl::integer_item(rl::console_slot, i + 1, rl::line_end);
}

void counting_pass(PackRun& run, rl::MovieReader& reader) {
  for (int i = 0; i < rl::packed_movies; ++i) {
    show_movie(i);
    pack::count_movie(run, reader, i, reader.ratings(i));
  }
}

// The trace is open for the whole pass and closed with it.
void filling_pass(PackRun& run, rl::MovieReader& reader) {
  rl::open_training_trace(pack::trace_slot);
  int64_t k = 0;
  for (int i = 0; i < rl::packed_movies; ++i) {
    show_movie(i);
    rl::MovieRatings& r = reader.ratings(i);
    k = pack::fill_movie(run, i, r, k);
    r = rl::MovieRatings{};
  }
  reader.finish();
  pack::scatter_staged(run);
  rl::close_file(0);
}

// The dates leave memory with the map: neither is needed by the sorts.
void write_dates(PackRun& run) {
  rl::write_sdates(run.SDATES);
  run.SDATES.release();
  run.LONGUSERIDS.release();
}

}  // namespace

int main(int argc, char** argv) {
  const rl::Usage usage = pack_training_usage();
  rl::start_program(argc, argv, usage);
  check_raw_folder(usage.inputs.front());

  PackRun run;
  say("Starting training set compression.");
  pack::start_tables(run);
  rl::MovieReader reader(pack::raw_folder, rl::packed_movies);

  show_step({}, "Loading and processing data, part 1...");
  counting_pass(run, reader);
  rl::write_longuserids(run.LONGUSERIDS);

  show_step({4}, "Loading and processing data, part 2...");
  pack::create_tables(run);
  filling_pass(run, reader);

  show_step({3, 4}, "Writing output to disk...");
  write_dates(run);

  show_step({3, 4}, "Getting the ratings per user and movie per user...");
  pack::sort_user_blocks(run);
  pack::sort_movie_blocks(run);

  show_step({3, 4}, "Writing more output to disk...");
  rl::write_views(std::move(run.views));
  rl::commit_outputs();

  clear_row(3);
  rl::console_locate(1, 1, true);
  say("Training set compressed! Press any key to exit.");
  rl::wait_for_key();
  return 0;
}
