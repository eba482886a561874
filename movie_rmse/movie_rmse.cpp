// movie_rmse: from the packed views in "data/", lists for each of the 533 most-rated
// movies the most-rated movies whose star values its raters match best, and writes
// the groups to "rmse.dat", "rmseMovies.dat", "rmseMoviesPrimary.dat" and
// "rmseStart.dat" in "data/".
#include "neighbours.h"
#include "ratinglab.h"

namespace {

rl::Usage movie_rmse_usage() {
  rl::Usage u;
  u.name = "movie_rmse";
  u.synopsis = "movie_rmse";
  u.purpose =
      "Lists, for each of the 533 most-rated movies, the most-rated movies whose star\n"
      "values the same users match best (root mean square difference over the movie's\n"
      "first 5000 raters), from the packed views of pack_training.";
  u.inputs = rl::view_inputs();
  namespace f = rl::files;
  for (const rl::FileSpec* out : {&f::rmse, &f::rmse_movies, &f::rmse_movies_primary,
                                  &f::rmse_start, &f::rmse_trace})
    u.outputs.push_back(out->path());
  u.notes = "The views must have the lengths their layout gives for N, the length of\n"
            "data/ratingmovie.dat; testresults.txt stays empty.";
  return u;
}

void say(const char* text) { rl::text_item(rl::console_slot, text, rl::line_end); }

}  // namespace

int main(int argc, char** argv) {
  const rl::Usage usage = movie_rmse_usage();
  rl::start_program(argc, argv, usage);
  rl::check_inputs(usage);

  movie_rmse::RmseRun run;
  run.shape = movie_rmse::full_shape();
  say("Loading data...");
  rl::read_views(run.views, run.shape.movies);

  say("Sorting movies by size...");
  movie_rmse::sort_by_size(run);
  movie_rmse::check_views(run);

  say("Creating matrix...");
  rl::open_rmse_trace(1);  // kept empty
  movie_rmse::build_neighbours(run, true);
  rl::write_neighbour_lists(run.lists);
  rl::close_file(0);
  rl::commit_outputs();

  say("Done!");
  rl::wait_for_key();
  return 0;
}
