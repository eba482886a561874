// The ratings grouped by user (each movie at most once a user) and the statistics. Every
// pass over the ratings or the users runs on the workers; a rating met twice is then
// named by a plain pass in movie-major order.
#include "user_tables.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "bad_line.h"
#include "convert.h"
#include "dataset.h"
#include "fail.h"
#include "group_by_user.h"
#include "parallel.h"

namespace {

// A user who rated a movie twice: named by the raw id and the later line of the file.
[[noreturn]] void fail_twice(const std::string& raw_dir, const TrainingRatings& t,
                             const UserTables& u, int32_t m, int64_t k, int32_t short_user) {
  int32_t raw = 0;
  for (int32_t r = 1; r <= rl::max_raw_user; ++r)
    if (u.SHORTID(r) == short_user) raw = r;
  rl::fail_line(training_file(raw_dir, m), "user id", k - t.MEND(m - 1) + 1, std::to_string(raw),
                "a user who has not rated the movie on an earlier line");
}

// A movie twice in a user's list stops the run, named as the movie-major pass meets it
// first: at the later of the two lines.
void check_each_movie_once(const std::string& raw_dir, const TrainingRatings& t,
                           const UserTables& u) {
  const rl::UserData& d = u.ratings;
  std::atomic<bool> twice{false};
  rl::parallel_split(1, d.NUSERS, [&](int64_t a, int64_t b, int) {
    for (int64_t s = a; s <= b; ++s)
      for (int64_t p = static_cast<int64_t>(d.UEND(s - 1)) + 2; p <= d.UEND(s); ++p)
        if (d.UMOVIE(p) == d.UMOVIE(p - 1)) twice = true;
  });
  if (!twice) return;
  rl::Array<uint16_t> LAST;  // last movie met for each user
  LAST.dim(1, d.NUSERS);
  for (int32_t m = 1; m <= rl::full_movies; ++m)
    for (int64_t k = static_cast<int64_t>(t.MEND(m - 1)) + 1; k <= t.MEND(m); ++k) {
      int32_t s = t.USERIDS(k);
      if (LAST(s) == m) fail_twice(raw_dir, t, u, m, k, s);
      LAST(s) = static_cast<uint16_t>(m);
    }
}

void count_statistics(const TrainingRatings& t, UserTables& u) {
  const rl::UserData& d = u.ratings;
  rl::Statistics& st = u.stats;
  st.USIZE.dim(0, rl::full_users);
  st.USTAT.dim(1, rl::full_users);
  st.MSTAT.dim(1, rl::full_movies);
  rl::parallel_split(1, d.NUSERS, [&](int64_t a, int64_t b, int) {
    for (int64_t s = a; s <= b; ++s) {
      int64_t sum = 0;
      for (int64_t p = static_cast<int64_t>(d.UEND(s - 1)) + 1; p <= d.UEND(s); ++p) sum += d.USTARS(p);
      int32_t n = d.UEND(s) - d.UEND(s - 1);
      st.USIZE(s) = n;
      st.USTAT(s) = rl::round_to_int(static_cast<long double>(sum) * 1000.0L / n);
    }
  });
  for (int32_t m = 1; m <= rl::full_movies; ++m) st.MSTAT(m) = t.MEND(m) - t.MEND(m - 1);
}

}  // namespace

void build_user_tables(const std::string& raw_dir, const TrainingRatings& t, UserTables& u) {
  rl::UserData& d = u.ratings;
  d.NMOVIES = rl::full_movies;
  d.NRATINGS = t.NRATINGS;
  d.NUSERS = t.NUSERS;
  group_by_user(t, d);
  check_each_movie_once(raw_dir, t, u);
  count_statistics(t, u);
}

int64_t find_rating(const UserTables& u, int32_t short_user, int32_t movie) {
  const rl::UserData& d = u.ratings;
  if (short_user < 1 || short_user > d.NUSERS) return 0;
  const uint16_t* b = d.UMOVIE.data() + d.UEND(short_user - 1);
  const uint16_t* e = d.UMOVIE.data() + d.UEND(short_user);
  const uint16_t* p = std::lower_bound(b, e, static_cast<uint16_t>(movie));
  if (p == e || *p != movie) return 0;
  return (p - d.UMOVIE.data()) + 1;
}
