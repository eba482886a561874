// Short indices by rank of the raw id, the ratings grouped by user (a counting sort over
// the movie-major table, which visits movies in ascending order and so leaves each
// user's movies ascending), and the statistics.
#include "user_tables.h"

#include <algorithm>

#include "bad_line.h"
#include "convert.h"
#include "dataset.h"
#include "fail.h"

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

// SHORTID and UEND from the ratings of each raw id; USERIDS turned into short indices.
void number_users(const std::string& raw_dir, TrainingRatings& t, UserTables& u) {
  const int64_t R = t.NRATINGS;
  rl::Array<int32_t> COUNT;  // ratings of each raw id
  COUNT.dim(1, rl::max_raw_user);
  for (int64_t k = 1; k <= R; ++k) ++COUNT(t.USERIDS(k));

  u.SHORTID.dim(1, rl::max_raw_user);
  int32_t U = 0;
  for (int32_t r = 1; r <= rl::max_raw_user; ++r)
    if (COUNT(r) > 0) u.SHORTID(r) = ++U;
  if (U > rl::full_users)
    rl::fail_input(raw_dir + "/training_set: number of users: " + std::to_string(U) +
                   ", expected at most 480189");

  rl::UserData& d = u.ratings;
  d.NMOVIES = rl::full_movies;
  d.NRATINGS = t.NRATINGS;
  d.NUSERS = U;
  d.UEND.dim(0, U);
  for (int32_t r = 1; r <= rl::max_raw_user; ++r)
    if (COUNT(r) > 0) d.UEND(u.SHORTID(r)) = COUNT(r);
  COUNT.release();
  for (int32_t s = 1; s <= U; ++s) d.UEND(s) += d.UEND(s - 1);

  for (int64_t k = 1; k <= R; ++k) t.USERIDS(k) = u.SHORTID(t.USERIDS(k));
}

// UMOVIE and USTARS by a counting sort over the movie-major ratings.
void group_by_user(const std::string& raw_dir, const TrainingRatings& t, UserTables& u) {
  rl::UserData& d = u.ratings;
  d.UMOVIE.dim(1, t.NRATINGS);
  d.USTARS.dim(1, t.NRATINGS);
  rl::Array<int32_t> FILL;  // last position filled for each user
  FILL.dim(1, d.NUSERS);
  for (int32_t s = 1; s <= d.NUSERS; ++s) FILL(s) = d.UEND(s - 1);
  for (int32_t m = 1; m <= rl::full_movies; ++m) {
    for (int64_t k = static_cast<int64_t>(t.MEND(m - 1)) + 1; k <= t.MEND(m); ++k) {
      int32_t s = t.USERIDS(k);
      int32_t p = ++FILL(s);
      if (p - 1 > d.UEND(s - 1) && d.UMOVIE(p - 1) == m) fail_twice(raw_dir, t, u, m, k, s);
      d.UMOVIE(p) = static_cast<uint16_t>(m);
      d.USTARS(p) = t.SCORES(k);
    }
  }
}

void count_statistics(const TrainingRatings& t, UserTables& u) {
  const rl::UserData& d = u.ratings;
  rl::Statistics& st = u.stats;
  st.USIZE.dim(0, rl::full_users);
  st.USTAT.dim(1, rl::full_users);
  st.MSTAT.dim(1, rl::full_movies);
  for (int32_t s = 1; s <= d.NUSERS; ++s) {
    int64_t sum = 0;
    for (int64_t p = static_cast<int64_t>(d.UEND(s - 1)) + 1; p <= d.UEND(s); ++p) sum += d.USTARS(p);
    int32_t n = d.UEND(s) - d.UEND(s - 1);
    st.USIZE(s) = n;
    st.USTAT(s) = rl::round_to_int(static_cast<long double>(sum) * 1000.0L / n);
  }
  for (int32_t m = 1; m <= rl::full_movies; ++m) st.MSTAT(m) = t.MEND(m) - t.MEND(m - 1);
}

}  // namespace

void build_user_tables(const std::string& raw_dir, TrainingRatings& t, UserTables& u) {
  number_users(raw_dir, t, u);
  group_by_user(raw_dir, t, u);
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
