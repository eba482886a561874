/*
 * Scores every probe entry of a run. score_probe walks the probe list in order, maps each raw user
 * to a short index through SHORTID, and gets a prediction in one of two ways: a kernel-weighted
 * average of the user's category means, or the constant 1.0 for users with a first category score.
 * accumulate then clamps each scored prediction and adds it to the tables in run.acc.
 * start_accumulators must size those tables before score_probe runs, because accumulate indexes
 * them directly. Each entry's movie comes from a walk over the movie groups, in which PEND(m) is
 * the last entry index of group m.
 */
#include "score.h"

#include <cmath>

#include "checked_io.h"
#include "convert.h"
#include "print.h"
#include "record_file.h"

namespace er {

namespace {

// Spreads above this get weight 0, both in kernel_weight and in the table lookup.
constexpr int32_t max_spread = 2500;

// kernel_weight by spread, filled once per run.
struct WeightTable {
  int32_t w[max_spread + 1];
  WeightTable() {
    // w[0] is filled too, but kernel_prediction skips a spread of 0 before any lookup.
    for (int32_t d = 0; d <= max_spread; ++d) w[d] = kernel_weight(d);
  }
};

// errreport: the constant prediction 1.0 for a user with a first category score, whose
// score is added to the per-rating sums. Returns false when the entry is not scored.
bool first_score_prediction(Run& run, int64_t u, int32_t r, int64_t i, float& P) {
  const bool c = run.traits.checked;
  check_index(c, u, 1, run.model.USERS, "USERSCORE", "short index of PUSER", i);
  const uint32_t score = static_cast<uint32_t>(run.model.USERSCORE(u, 1));
  // This is -1 read as unsigned, the value that marks a user with no first category score.
  if (score == 4294967295u) return false;
  check_index(c, r, 1, 5, "SUMW", "PSTARS", i);
  Accumulators& a = run.acc;
  // SUMW and CNTW are indexed by the actual rating, so SUMW(r)/CNTW(r) later gives the mean first
  // score of users who gave rating r.
  a.SUMW(r) = a.SUMW(r) + static_cast<float>(score);
  a.CNTW(r) = a.CNTW(r) + 1.0f;
  P = 1.0f;
  return true;
}

void print_diagnostic_line(int64_t u, float BEST, int32_t usize, int64_t movie, int32_t COUNT,
                           int32_t ustat, int32_t mstat, float P, int32_t r) {
  const int c = rl::console_slot;
  rl::integer_item(c, static_cast<int32_t>(u));
  rl::text_item(c, " ");
  rl::single_item(c, BEST);
  rl::text_item(c, " ");
  rl::unsigned_item(c, static_cast<uint32_t>(usize));
  rl::text_item(c, " ");
  rl::integer_item(c, static_cast<int32_t>(movie));
  rl::text_item(c, " ");
  rl::integer_item(c, COUNT);
  rl::text_item(c, " ");
  rl::unsigned_item(c, static_cast<uint32_t>(ustat));
  rl::text_item(c, " ");
  rl::unsigned_item(c, static_cast<uint32_t>(mstat));
  rl::single_item(c, P);  // before the clamp
  rl::text_item(c, " ");
  rl::unsigned_item(c, static_cast<uint32_t>(r), rl::line_end);
}

// errreport_b: kernel-weighted average of the user's category means for the movie.
float kernel_prediction(Run& run, const WeightTable& weights, int64_t u, int64_t movie,
                        int32_t r, int64_t i, int& diag_lines) {
  const bool c = run.traits.checked;
  const Model& mo = run.model;
  check_index(c, u, 1, mo.USERS, "UBIN", "short index of PUSER", i);
  // BEST starts at 2^32, above any int32 spread, so the first counted category always lowers it;
  // with no counted category it prints this start value.
  float PSUM = 0, WSUM = 0, BEST = 4294967296.0f;
  int32_t COUNT = 0;
  for (int64_t j = 1; j <= mo.NCAT; ++j) {
    int32_t v = mo.UBIN(u, j);
    // A bin of 0 means the category has no mean for this user and adds nothing; a spread of 0 is
    // skipped the same way.
    if (v == 0) continue;
    check_index(c, movie, 1, rl::full_movies, "MOVSPREAD", "PMOVIE", i);
    int32_t d = mo.MOVSPREAD(j, movie);
    if (d == 0) continue;
    if (static_cast<float>(d) < BEST) BEST = static_cast<float>(d);
    COUNT += 1;
    // w is at most 3906 and v at most 65535, so w*v stays below 2^31.
    int32_t w = d > max_spread ? 0 : weights.w[d];
    PSUM = PSUM + static_cast<float>(w * v);
    WSUM = WSUM + static_cast<float>(w);
  }
  // P is in stars when v is in thousandths, for example v=3000 with w=3906 and v=4000 with w=2756
  // give 22742000/(1000*6662), about 3.41; with no counted category P is 4.0.
  float P = COUNT < 1 ? 4.0f
                      : static_cast<float>(static_cast<long double>(PSUM) /
                                           (1000.0L * static_cast<long double>(WSUM)));
  // Only the first diagnostic_lines entries of the probe list print a line: 40 for errreport_b and
  // 0 for errreport.
  if (diag_lines < run.traits.diagnostic_lines) {
    const rl::Statistics& s = run.in.STATS;
    check_index(c, u, 0, rl::full_users, "USIZE", "short index of PUSER", i);
    check_index(c, u, 1, rl::full_users, "USTAT", "short index of PUSER", i);
    check_index(c, movie, 1, rl::full_movies, "MSTAT", "PMOVIE", i);
    print_diagnostic_line(u, BEST, s.USIZE(u), movie, COUNT, s.USTAT(u), s.MSTAT(movie), P, r);
    diag_lines += 1;
  }
  return P;
}

// Clamps the prediction, rounds the error and adds the entry to every table.
void accumulate(Run& run, int64_t u, int32_t r, float P, int64_t i) {
  const bool c = run.traits.checked;
  Accumulators& a = run.acc;
  if (P > 5.0f) P = 5.0f;
  // The negated test also sends a NaN prediction to 1.0, so after these two lines P lies in [1,5].
  if (!(P >= 1.0f)) P = 1.0f;
  // For example, r=5 and P=2.4 give E = round(2.6) = 3, R = 2 and K = 240; the clamp keeps R in
  // 1..5 and K in 100..500.
  const int32_t E = rl::round_to_int(std::fabs(static_cast<long double>(r) - P));
  const int32_t R = rl::round_to_int(P);
  const int32_t K = rl::round_to_int(100.0L * P);
  check_index(c, r, 1, 5, "CONF", "PSTARS", i);
  check_index(c, R, 1, 5, "CONF", "rounded prediction", i);
  check_index(c, E, 0, 4, "SQERR", "rounded error", i);
  check_index(c, K, 0, 500, "RATE_N", "100 x prediction", i);
  check_index(c, u, 0, rl::full_users, "USIZE", "short index of PUSER", i);
  // The user's size class indexes SIZE_N and SIZE_SQ and must lie in 1..17770.
  const int32_t s = run.in.STATS.USIZE(u);
  check_index(c, s, 1, rl::full_movies, "SIZE_N", "USIZE", i);
  const int32_t EE = E * E;
  a.SSE = a.SSE + static_cast<float>(EE);
  a.SQERR(E) += EE;
  a.ABSERR(E) += E;
  a.CONF(R, r) += 1;
  a.RCOUNT(r, 1) += 1;
  a.RCOUNT(R, 2) += 1;
  a.NEVAL += 1;
  a.SIZE_N(s) += 1;
  a.SIZE_SQ(s) += static_cast<uint32_t>(EE);
  a.RATE_N(K) += 1;
  a.RATE_SQ(K) += static_cast<uint32_t>(EE);
}

}  // namespace

int32_t kernel_weight(int32_t d) {
  if (d > max_spread) return 0;
  // d*d is at most 6250000 here, so it fits int32. For d=1000, x = 525 and 525*525/100 = 2756.25
  // rounds to 2756.
  double x = (6250000 - d * d) / 10000.0;
  return rl::round_to_int(static_cast<long double>(x) * x / 100.0L);
}

void start_accumulators(Run& run) {
  const bool c = run.traits.checked;
  Accumulators& a = run.acc;
  a.NEVAL = 0;
  a.SSE = 0;
  size_table(c, a.SQERR, "SQERR", 0, 4);
  size_table(c, a.ABSERR, "ABSERR", 0, 4);
  size_table(c, a.CONF, "CONF", 1, 5, 1, 5);
  size_table(c, a.RCOUNT, "RCOUNT", 1, 5, 1, 2);
  size_table(c, a.SIZE_N, "SIZE_N", 1, rl::full_movies);
  size_table(c, a.SIZE_SQ, "SIZE_SQ", 1, rl::full_movies);
  size_table(c, a.RATE_N, "RATE_N", 0, 500);
  size_table(c, a.RATE_SQ, "RATE_SQ", 0, 500);
  size_table(c, a.SUMW, "SUMW", 1, 5);
  size_table(c, a.CNTW, "CNTW", 1, 5);
}

// Entries left unscored by first_score_prediction leave NEVAL and every table unchanged, but they
// still advance the movie walk.
void score_probe(Run& run) {
  const bool c = run.traits.checked;
  const WeightTable weights;
  const rl::ProbeList& p = run.in.PROBE;
  const int64_t B = p.PROBE_COUNT;  // the bound is taken once
  int64_t m = 1;
  // Group 1's movie is read before the loop, and each later group's movie is read once the entry
  // that ends the previous group has been passed.
  check_index(c, m, 1, static_cast<int64_t>(p.PROBE_MOVIES) + 1, "PMOVIE", "first movie group", 0);
  int64_t movie = p.PMOVIE(m);
  int diag_lines = 0;
  for (int64_t i = 1; i <= B; ++i) {
    const int64_t raw = p.PUSER(i);
    check_index(c, raw, 1, rl::max_raw_user, "SHORTID", "PUSER", i);
    const int64_t u = run.in.SHORTID(raw);
    const int32_t r = p.PSTARS(i);
    float P = 0;
    bool scored = true;
    if (run.traits.kernel_prediction)
      P = kernel_prediction(run, weights, u, movie, r, i, diag_lines);
    else
      scored = first_score_prediction(run, u, r, i, P);
    if (scored) accumulate(run, u, r, P, i);
    // The movie-group walk, for every entry scored or not: at most one step.
    check_index(c, m, 0, p.PROBE_MOVIES, "PEND", "movie group", i);
    if (p.PEND(m) == i) {
      m += 1;
      check_index(c, m, 1, static_cast<int64_t>(p.PROBE_MOVIES) + 1, "PMOVIE", "movie group", i);
      movie = p.PMOVIE(m);
    }
  }
}

}  // namespace er
