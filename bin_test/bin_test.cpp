// bin_test: fits, for every user and every category usable for the user, the map from
// the category's bins to ratings, tests the user's training ratings through the best
// bin, prints the training error and saves the maps as "swapn2.dat".
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bin_fit.h"
#include "files/bin_maps.h"
#include "files/category_models.h"
#include "files/prepared_inputs.h"
#include "parallel.h"
#include "ratinglab.h"

namespace {

// The tables of one run. BINSCORE and USERSCORE come from "weights.dat"; USERSCORE
// becomes CATERROR in place.
struct BinTestRun {
  int32_t A = 0, R = 0, U = 0, N = 0;  // movies, ratings, users, categories
  rl::UserData ratings;                // UEND, UMOVIE, USTARS
  rl::WeightsModel model;              // NCAT, BINSCORE [1..N, 1..A], USERSCORE [1..U, 1..N]
  rl::Array<uint16_t> BINRATING;       // [1..U, 1..N, 1..5]
  rl::Array<uint16_t> BINERROR;        // [1..U, 1..N, 1..5]
  rl::Array<uint8_t> MOVIEBINS;        // BINSCORE movie-major
  rl::Array<float> USER_S;             // [1..U]: squared error of each user's test
  rl::Array<int32_t> USER_N;           // [1..U]: predicted ratings of each user's test
  // Loaded only.
  rl::Array<int32_t> SHORTID;
  rl::MovieNames NAMES;
  rl::Statistics STATS;
};

rl::Usage bin_test_usage() {
  rl::Usage u;
  u.name = "bin_test";
  u.synopsis = "bin_test";
  u.purpose =
      "Fits, for every user and every category usable for the user, a map from the\n"
      "category's bins to ratings, tests the user's training ratings through it, prints\n"
      "the training error and saves the maps for predict_qualifying.";
  u.inputs = {rl::files::userdata1.input(), rl::files::weights.input(),
              rl::files::shortuserids2.input(rl::Need::loaded_only),
              rl::files::movienames.input(rl::Need::loaded_only),
              rl::files::statistics.input(rl::Need::loaded_only)};
  u.outputs = {rl::files::swapn2.path()};
  return u;
}

void load_ratings(BinTestRun& run) {
  const std::string path = rl::files::userdata1.path();
  rl::read_userdata(path, run.ratings);
  run.A = run.ratings.NMOVIES;
  run.R = run.ratings.NRATINGS;
  run.U = run.ratings.NUSERS;
  rl::check_userdata(rl::map_path(path), run.ratings, run.A);
}

// The model for the users and movies of the ratings: its length must be exactly the
// layout's for its NCAT. The output tables are sized beside it.
void load_model(BinTestRun& run) {
  const std::string path = rl::files::weights.path();
  rl::read_weights(path, run.A, run.U, run.model);
  run.N = run.model.NCAT;
  rl::check_binscore(path, run.model.BINSCORE);
  const std::string mapped = rl::map_path(path);
  rl::dim_named(run.BINRATING, "BINRATING", mapped, 1, run.U, 1, run.N, 1, 5);
  rl::dim_named(run.BINERROR, "BINERROR", mapped, 1, run.U, 1, run.N, 1, 5);
}

void load_unused_tables(BinTestRun& run) {
  rl::read_shortids(rl::files::shortuserids2.path(), run.SHORTID, rl::Need::loaded_only);
  rl::read_movie_names(rl::files::movienames.path(), run.A, run.NAMES);
  rl::read_statistics(rl::files::statistics.path(), run.U, run.A, run.STATS,
                      rl::Need::loaded_only);
}

// Users go in blocks of 10000 so the progress numbers appear while the run goes on;
// within a block they are shared out in chunks. Each user's rows and totals are its
// own, so the result does not depend on how the users are shared out.
void fit_all_users(BinTestRun& run) {
  bin_test::turn_movie_major(run.model.BINSCORE, run.N, run.A, run.MOVIEBINS);
  bin_test::Tables t{run.A,         run.U,           run.N,
                     run.ratings.UEND, run.ratings.UMOVIE, run.ratings.USTARS,
                     run.MOVIEBINS, run.model.USERSCORE, run.BINRATING, run.BINERROR};
  run.USER_S.dim(1, run.U);
  run.USER_N.dim(1, run.U);
  std::vector<bin_test::Work> work(static_cast<std::size_t>(rl::worker_count()));
  for (auto& w : work) w.size_for(run.N);
  constexpr int32_t block = 10000;
  for (int64_t first = 1; first <= run.U; first += block) {
    const int64_t last = std::min<int64_t>(run.U, first + block - 1);
    rl::parallel_for(first, last, 64, [&](int64_t a, int64_t b, int worker) {
      for (int64_t u = a; u <= b; ++u) {
        bin_test::UserTest r = bin_test::fit_and_test_user(t, static_cast<int32_t>(u), work[worker]);
        run.USER_S(u) = r.s;
        run.USER_N(u) = r.n;
      }
    });
    for (int64_t u = first; u <= last; ++u)
      if (u % 100 == 0) {
        rl::console_locate(2, 1);
        rl::integer_item(0, static_cast<int32_t>(u), rl::line_end);
      }
  }
}

// The totals add up user by user in order, as one running single sum would.
void print_totals(const BinTestRun& run) {
  float total = 0;
  int32_t predicted = 0;
  for (int32_t u = 1; u <= run.U; ++u) {
    total = total + run.USER_S(u);
    predicted = predicted + run.USER_N(u);
  }
  // With no predicted rating the quotient is 0 / 0 and prints as nan.
  float rmse = static_cast<float>(std::sqrt(static_cast<long double>(total) / predicted));
  rl::single_item(0, rmse, rl::zone_separator);
  rl::single_item(0, total, rl::zone_separator);
  rl::integer_item(0, predicted, rl::line_end);
}

}  // namespace

int main(int argc, char** argv) {
  const rl::Usage usage = bin_test_usage();
  rl::start_program(argc, argv, usage);
  rl::check_inputs(usage);
  rl::console_clear();

  BinTestRun run;
  load_ratings(run);
  load_model(run);
  load_unused_tables(run);
  rl::text_item(0, "Starting the test..", rl::line_end);

  fit_all_users(run);
  print_totals(run);
  rl::write_bin_maps(rl::files::swapn2.path(), run.BINRATING, run.BINERROR, run.model.USERSCORE);
  rl::commit_outputs();
  rl::wait_for_key();
  return 0;
}
