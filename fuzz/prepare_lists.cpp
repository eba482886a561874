// prepare_inputs' reading of the list files of a raw folder against a small training
// set: probe.txt, qualifying.txt and movie_titles.txt (the first byte picks one). The
// qualifying text it writes must give the predictor's passes the same query list.
#include <cstdint>
#include <string>

#include "dataset.h"
#include "fuzz_support.h"
#include "query_text.h"
#include "read_lists.h"

namespace {

const char* const lists[] = {"probe.txt", "qualifying.txt", "movie_titles.txt"};

// Raw users 6, 7, 30878 and 2647871 are short users 1..4: user 1 rated movies 1 and 2,
// user 2 movie 1, user 3 movie 3, user 4 nothing.
void set_up(UserTables& u) {
  u.SHORTID.dim(1, rl::max_raw_user);
  const int32_t raw[] = {6, 7, 30878, 2647871};
  for (int32_t s = 1; s <= 4; ++s) u.SHORTID(raw[s - 1]) = s;
  rl::UserData& d = u.ratings;
  d.NMOVIES = rl::full_movies;
  d.NUSERS = 4;
  d.NRATINGS = 4;
  d.UEND.dim(0, 4);
  d.UMOVIE.dim(1, 4);
  d.USTARS.dim(1, 4);
  const int32_t ends[] = {0, 2, 3, 4, 4};
  const uint16_t movies[] = {1, 2, 1, 3};
  for (int32_t s = 0; s <= 4; ++s) d.UEND(s) = ends[s];
  for (int32_t k = 1; k <= 4; ++k) d.UMOVIE(k) = movies[k - 1], d.USTARS(k) = static_cast<uint8_t>(k);
}

// PEND [0..A] rises strictly from 0 to B; PMOVIE [1..A+1]; PUSER and PSTARS [1..B].
void check_probe_groups(const rl::ProbeList& p) {
  const int32_t A = p.PROBE_MOVIES, B = p.PROBE_COUNT;
  if (p.PEND.extent() != A + 1 || p.PMOVIE.extent() != A + 1 || p.PUSER.extent() != B ||
      p.PSTARS.extent() != B || p.PEND(0) != 0 || p.PEND(A) != B)
    fz::fail_target("the probe tables do not fit each other");
  for (int32_t k = 1; k <= A; ++k)
    if (p.PEND(k) <= p.PEND(k - 1)) fz::fail_target("an empty probe group");
}

// The predictor's passes over the text prepare_inputs writes find its query list.
void check_query_text(const Queries& q) {
  const rl::QueryList& l = q.list;
  int32_t movies = 0, queries = 0;
  predict::count_query_lines(q.text, movies, queries);
  if (movies + 1 != l.QMOVIE.extent() || queries != l.QUSER.extent())
    fz::fail_target("the qualifying text counts other than its query list");
  rl::Array<int32_t> end, movie, user;
  end.dim(0, movies);
  movie.dim(1, movies + 1);
  user.dim(1, queries);
  predict::parse_query_lines(q.text, "qualifying.txt", end, movie, user);
  for (int32_t k = 0; k <= movies; ++k)
    if (end(k) != l.QEND(k) || (k >= 1 && movie(k) != l.QMOVIE(k)))
      fz::fail_target("the qualifying text parses to other movie groups");
  for (int32_t n = 1; n <= queries; ++n)
    if (user(n) != l.QUSER(n)) fz::fail_target("the qualifying text parses to other users");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fz::start_target("fuzz_prepare_lists");
  static fz::InputFolder raw;
  static UserTables users;
  static bool ready = (set_up(users), true);
  (void)ready;
  if (size > 65536) return 0;
  fz::Params params(data, size);
  const int list = params.byte() % 3;
  raw.write(lists[list], params.rest);
  std::string raw_dir = raw.path();
  raw_dir.pop_back();  // prepare_inputs keeps its raw folder without the slash
  if (list == 0) {
    rl::ProbeList probe;
    if (fz::accepts([&] { read_probe(raw_dir, users, probe); })) check_probe_groups(probe);
  } else if (list == 1) {
    Queries queries;
    if (fz::accepts([&] { read_qualifying(raw_dir, users, queries); })) check_query_text(queries);
  } else {
    rl::MovieNames names;
    fz::accepts([&] { read_titles(raw_dir, names); });
  }
  return 0;
}
