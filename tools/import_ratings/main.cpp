// import_ratings RATINGS RAW_DIR [options]: turns a ratings file as research sets
// publish them into the raw dataset layout that pack_training and prepare_inputs read.
// Everything is read and checked before the first file is written.
#include <cstdio>

#include "console.h"
#include "import.h"
#include "program.h"
#include "record_file.h"

int main(int argc, char** argv) {
  rl::init_program(argc, argv);
  const Options o = parse_options(argc, argv);
  // The raw set is one all-or-nothing output: every file replaces its predecessor only
  // once the last one is written; a failure or a signal leaves the earlier set whole.
  rl::install_signal_handlers();
  rl::stage_outputs();
  Import im;
  read_ratings(o, im);
  select_and_number(o, im);
  split_ratings(o, im);
  placeholder_titles(im);
  if (!o.movies_file.empty()) read_movie_titles(o.movies_file, im);

  write_raw(o.raw_dir, im);
  rl::commit_outputs();
  std::size_t probe = 0, qualifying = 0;
  for (const Rating& r : im.ratings) {
    probe += r.part == part_probe;
    qualifying += r.part == part_qualifying;
  }
  std::printf("%zu ratings of %zu movies: %zu training (%zu of them probe), %zu qualifying\n",
              im.ratings.size(), im.movie_ids.size() - 1, im.ratings.size() - qualifying, probe,
              qualifying);
  return 0;
}
