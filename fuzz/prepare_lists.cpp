// prepare_inputs' reading of the list files of a raw folder against a small training
// set: probe.txt, qualifying.txt and movie_titles.txt (the first byte picks one). The
// qualifying text it writes must give the predictor's passes the same query list.
#include <cstdint>
#include <string>

#include "dataset.h"
#include "fuzz_support.h"
#include "prepare.h"
#include "query_text.h"

// prepare_inputs' tables (its main defines them).
std::string RAW_DIR;
int32_t NRATINGS = 0;
rl::Array<int32_t> MEND, USERIDS;
rl::Array<uint8_t> SCORES;
int32_t NUSERS = 0;
rl::Array<int32_t> SHORTID, UEND, USIZE, USTAT, MSTAT;
rl::Array<uint16_t> UMOVIE;
rl::Array<uint8_t> USTARS;
std::vector<int32_t> PEND, PMOVIE, PUSER;
std::vector<uint8_t> PSTARS;
std::string QTEXT;
std::vector<int32_t> QEND, QMOVIE, QUSER;
std::vector<std::string> MNAME;
rl::Array<uint16_t> MWORD;

namespace {

const char* const lists[] = {"probe.txt", "qualifying.txt", "movie_titles.txt"};

// Raw users 6, 7, 30878 and 2647871 are short users 1..4: user 1 rated movies 1 and 2,
// user 2 movie 1, user 3 movie 3, user 4 nothing.
void set_up(const fz::InputFolder& folder) {
  RAW_DIR = folder.path();
  RAW_DIR.pop_back();  // prepare_inputs keeps its raw folder without the slash
  SHORTID.dim(1, rl::max_raw_user);
  const int32_t raw[] = {6, 7, 30878, 2647871};
  for (int32_t u = 1; u <= 4; ++u) SHORTID(raw[u - 1]) = u;
  NUSERS = 4;
  NRATINGS = 4;
  UEND.dim(0, 4);
  UMOVIE.dim(1, 4);
  USTARS.dim(1, 4);
  const int32_t ends[] = {0, 2, 3, 4, 4};
  const uint16_t movies[] = {1, 2, 1, 3};
  for (int32_t u = 0; u <= 4; ++u) UEND(u) = ends[u];
  for (int32_t k = 1; k <= 4; ++k) UMOVIE(k) = movies[k - 1], USTARS(k) = static_cast<uint8_t>(k);
}

void check_probe_groups() {
  if (PEND.size() != PMOVIE.size() || PEND.back() != static_cast<int32_t>(PUSER.size()) ||
      PSTARS.size() != PUSER.size())
    fz::fail_target("the probe tables do not fit each other");
  for (std::size_t k = 1; k < PEND.size(); ++k)
    if (PEND[k] <= PEND[k - 1]) fz::fail_target("an empty probe group");
}

// The predictor's passes over the text prepare_inputs writes find its query list.
void check_query_text() {
  int32_t movies = 0, queries = 0;
  predict::count_query_lines(QTEXT, movies, queries);
  if (movies + 1 != static_cast<int32_t>(QMOVIE.size()) ||
      queries != static_cast<int32_t>(QUSER.size()))
    fz::fail_target("the qualifying text counts other than its query list");
  rl::Array<int32_t> end, movie, user;
  end.dim(0, movies);
  movie.dim(1, movies + 1);
  user.dim(1, queries);
  predict::parse_query_lines(QTEXT, "qualifying.txt", end, movie, user);
  for (int32_t k = 0; k <= movies; ++k)
    if (end(k) != QEND[k] || (k >= 1 && movie(k) != QMOVIE[k - 1]))
      fz::fail_target("the qualifying text parses to other movie groups");
  for (int32_t n = 1; n <= queries; ++n)
    if (user(n) != QUSER[n - 1]) fz::fail_target("the qualifying text parses to other users");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fz::start_target("fuzz_prepare_lists");
  static fz::InputFolder raw;
  static bool ready = (set_up(raw), true);
  (void)ready;
  if (size > 65536) return 0;
  fz::Params params(data, size);
  const int list = params.byte() % 3;
  raw.write(lists[list], params.rest);
  PEND.clear(), PMOVIE.clear(), PUSER.clear(), PSTARS.clear();
  QTEXT.clear(), QEND.clear(), QMOVIE.clear(), QUSER.clear();
  if (list == 0) {
    if (fz::accepts(read_probe)) check_probe_groups();
  } else if (list == 1) {
    if (fz::accepts(read_qualifying)) check_query_text();
  } else {
    fz::accepts(read_titles);
  }
  return 0;
}
