// make_dataset: writes a synthetic raw rating dataset in the public layout, so the
// toolkit can be run and measured without the real files. The model is made in
// stages on one Model; the files are written into a temporary folder and put in place
// together at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <string>

#include "choose.h"
#include "fail.h"
#include "model.h"
#include "options.h"
#include "staged_folder.h"
#include "write.h"

namespace {

void print_summary(const gen::Model& md, uint64_t probes) {
  using namespace gen;
  std::vector<uint32_t> movie(MOVIES);
  for (uint32_t m = 0; m < MOVIES; ++m) movie[m] = md.MOVIE_START[m + 1] - md.MOVIE_START[m];
  std::sort(movie.rbegin(), movie.rend());
  std::vector<uint32_t> user(md.USER_RATINGS);
  std::sort(user.begin(), user.end());
  uint64_t qual_movies = 0;
  for (uint32_t q : md.QUERY_COUNT) qual_movies += q > 0;
  const Settings& set = md.set;
  std::fprintf(stderr,
               "make_dataset: %llu ratings, %llu users, %llu probe ratings, %llu queries on %llu movies\n"
               "make_dataset: ratings per movie: most %u, 533rd %u, 1777th %u, median %u, least %u\n"
               "make_dataset: ratings per user: least %u, median %u, most %u\n",
               (unsigned long long)set.ratings, (unsigned long long)set.users, (unsigned long long)probes,
               (unsigned long long)set.queries, (unsigned long long)qual_movies, movie[0], movie[532],
               movie[1776], movie[MOVIES / 2], movie[MOVIES - 1], user[0], user[user.size() / 2], user.back());
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  gen::Model md;
  md.set = gen::parse_options(argc, argv);
  try {
    auto t0 = std::chrono::steady_clock::now();
    gen::make_users(md);
    gen::make_movies(md);
    gen::choose_movies(md);
    gen::plan_queries(md);
    auto t1 = std::chrono::steady_clock::now();
    const std::string folder = gen::begin_staged_folder(md.set.out);
    uint64_t probes = gen::write_dataset(md, folder);
    gen::commit_staged_folder();
    auto t2 = std::chrono::steady_clock::now();
    if (md.set.verbose) {
      print_summary(md, probes);
      std::fprintf(stderr, "make_dataset: model %.1f s, writing %.1f s\n", seconds(t0, t1), seconds(t1, t2));
    }
  } catch (const std::bad_alloc&) {
    rl::fail(rl::exit_output_failed, "out of memory (about 6 bytes per rating are needed)");
  }
  return 0;
}
