/*
 * Reference model of the category builders catbuild_1 to catbuild_7, optionally suffixed _grow.
 * run() turns the name into a Program and drives one Run: programs 1 and 2 take the mean flow,
 * which writes per-category movie means, spreads and user scores from a member file; the rest take
 * the refinement flow, which grows or reads members, scores movies into star bins per category,
 * scores every user on every category and reassigns users through assign_users each round. Run
 * collects console lines in res.out and file bytes in res.files; tables are indexed from 1.
 */
#include "catbuild_reference.h"

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <random>
#include <stdexcept>
#include <utility>

#include "convert.h"

namespace cbref {

namespace {

// Returned by member_distance when two users share no counted movie.
constexpr int32_t INF = 2147483647;

enum class Score { ones_mean, all_mean, bin1_count, all_bin, ones_bin, all_bin10, bin1_25 };
enum class Weight { one, prevtwice, quartic };

// The configuration table, one program per entry; "—" values are left at zero.
struct Program {
  std::string name;
  bool mean_flow = false;
  // 0 grows the members, 1 reads the member file at nslot slots, 2 reads it at a quarter of the
  // users.
  int load_mode = 0;
  int32_t ncat = 0, nslot = 0;
  Distance distance = Distance::all_sq;
  bool bucket = false;
  // step[s - 1] is how many members one growing step adds with s sampled members.
  std::array<int32_t, 12> step{};
  Score score = Score::all_bin;
  bool initial_scoring = false;
  int32_t mincount0 = 0;
  int rounds = 0;
  // How many categories one user may join per round, raised past full categories in assign_users.
  int32_t limit = 0;
  Weight weight = Weight::one;
  int32_t mincount1 = 0;
};

constexpr std::array<int32_t, 12> TABLE_A = {2, 4, 8, 12, 20, 28, 40, 52, 60, 84, 100, 128};
constexpr std::array<int32_t, 12> TABLE_B = {2, 4, 8, 16, 26, 38, 42, 58, 72, 92, 114, 138};

// A _grow suffix keeps the named program but forces load_mode 0, e.g. "catbuild_4_grow" grows its
// members instead of reading them; it is refused for catbuild_1 and 2, and unknown names throw
// std::invalid_argument.
Program program(const std::string& full) {
  const bool grow = full.size() > 5 && full.compare(full.size() - 5, 5, "_grow") == 0;
  const std::string name = grow ? full.substr(0, full.size() - 5) : full;
  Program p;
  p.name = name;
  if (name == "catbuild_1" || name == "catbuild_2") {
    if (grow) throw std::invalid_argument(full);
    p.mean_flow = true;
    p.ncat = 32;
    p.score = name == "catbuild_1" ? Score::ones_mean : Score::all_mean;
    return p;
  }
  if (name == "catbuild_3") {
    // The aggregate follows Program's field order: name, mean_flow, load_mode, ncat, nslot,
    // distance, bucket, step, score, initial_scoring, mincount0, rounds, limit, weight, mincount1.
    p = {name, false, 2, 64, 600, Distance::ones_count, true, TABLE_A, Score::bin1_count, true, 5,
         20, 32, Weight::prevtwice, 10};
  } else if (name == "catbuild_4") {
    p = {name, false, 2, 32, 1000, Distance::all_sq, false, TABLE_B, Score::all_bin, true, 10,
         10, 8, Weight::quartic, 10};
  } else if (name == "catbuild_5") {
    p = {name, false, 2, 32, 1000, Distance::ones_25, false, TABLE_B, Score::ones_bin, true, 10,
         10, 8, Weight::prevtwice, 5};
  } else if (name == "catbuild_6") {
    p = {name, false, 1, 32, 1000, Distance::all_sq, false, TABLE_B, Score::all_bin10, false, 0,
         10, 4, Weight::one, 0};
  } else if (name == "catbuild_7") {
    p = {name, false, 2, 32, 1000, Distance::ones_25, false, TABLE_B, Score::bin1_25, true, 10,
         20, 8, Weight::one, 0};
  } else {
    throw std::invalid_argument(full);
  }
  if (grow) p.load_mode = 0;
  return p;
}

// The random source: the same generator and draw as the builder's.
struct Draws {
  std::mt19937_64 g;
  explicit Draws(uint64_t seed) : g(seed) {}
  int32_t draw(int32_t k) {
    // The top 53 bits give a double in [0, 1), scaled to 1..k: with k = 10, r = 0.73 gives 8.
    double r = static_cast<double>(g() >> 11) * 0x1.0p-53;
    return static_cast<int32_t>(std::floor(static_cast<long double>(r) * k)) + 1;
  }
};

struct Table {
  int64_t rows = 0, cols = 0;
  std::vector<int32_t> v;
  void dim(int64_t r, int64_t c) { rows = r, cols = c, v.assign(r * c, 0); }
  // 1-based (row, column) into row-major storage; dim zeroes every cell.
  int32_t& at(int64_t i, int64_t j) { return v[(i - 1) * cols + (j - 1)]; }
};

std::string crlf(const std::string& s) { return s + "\r\n"; }

template <class T>
void append(std::string& s, const T* p, std::size_t n) {
  s.append(reinterpret_cast<const char*>(p), n * sizeof(T));
}

// sqrt(sum / n) in thousandths, the root rounded to float first: sum 5, n 2 gives sqrt 2.5 =
// 1.5811 and 1581. n must be at least 1, which both callers ensure.
int32_t rms(uint32_t sum, uint32_t n) {
  long double q = static_cast<long double>(sum) / n;
  float s = static_cast<float>(std::sqrt(q));
  return static_cast<int32_t>(static_cast<uint32_t>(rl::round_to_int64(1000.0L * s)));
}

struct Run {
  const Program cfg;
  const Ratings& r;
  Result res;
  int32_t NCAT, NSLOT;
  // NCAT rows of NSLOT slots; a slot holding 0 is empty and skipped.
  Table MEMBERS;
  std::vector<int32_t> FILL;
  std::vector<uint8_t> BINSCORE;      // (c-1)*NMOVIES + m-1
  std::vector<int32_t> USERSCORE;     // (u-1)*NCAT + c-1
  std::vector<uint16_t> MOVBIN, MOVSPREAD, UBIN;
  std::vector<int32_t> MCOUNT;
  int32_t CUTOFF = 0, PREVTWICE = 0;
  float TOTAL = 0;
  uint32_t ASSIGNED = 0;

  Run(const Program& c, const Ratings& rr) : cfg(c), r(rr) {}

  int32_t nm() const { return r.nmovies; }

  // Pads with 0 when the file is shorter than the table and drops the excess when longer.
  void read_members(const std::vector<int32_t>& file) {
    for (std::size_t i = 0; i < MEMBERS.v.size(); ++i) MEMBERS.v[i] = i < file.size() ? file[i] : 0;
  }
  std::string members_bytes() {
    std::string s;
    append(s, MEMBERS.v.data(), MEMBERS.v.size());
    return s;
  }

  // The category's value of a movie, 0 when unscored: the mean flow rounds MOVBIN from
  // thousandths, e.g. 4700 gives 5; the others read BINSCORE.
  int value(int32_t c, int32_t m) {
    if (cfg.score == Score::ones_mean || cfg.score == Score::all_mean)
      return rl::round_to_int(MOVBIN[(c - 1) * nm() + m - 1] / 1000.0L);
    return BINSCORE[(c - 1) * nm() + m - 1];
  }

  // Under all_bin, stars 4 and 2 in movies both binned 2 give n 2 and sum 4, so rms of 2 is 1414.
  // Below the minimum count, 10 for all_bin10 and 1 otherwise, the score is -1.
  int32_t category_score(int32_t u, int32_t c) {
    uint32_t n = 0, sum = 0;
    for (uint32_t j = r.uend[u - 1] + 1; j <= static_cast<uint32_t>(r.uend[u]); ++j) {
      int x = r.ustars[j], v = value(c, r.umovie[j]);
      switch (cfg.score) {
        case Score::ones_mean:
          if (x == 1 && v != 0) ++n, sum += (x - v) * (x - v);
          break;
        case Score::all_mean:
        case Score::all_bin:
        case Score::all_bin10:
          if (v != 0) ++n, sum += (x - v) * (x - v);
          break;
        case Score::bin1_count:
          if (v == 1) ++n, sum += x != 1 ? 1 : 0;
          break;
        case Score::ones_bin:
          if (x == 1 && v != 0) ++n, sum += v != 1 ? 25 : 0;
          break;
        case Score::bin1_25:
          if (v == 1) ++n, sum += x != 1 ? 25 : 0;
          break;
      }
    }
    uint32_t minimum = cfg.score == Score::all_bin10 ? 10 : 1;
    // -1 read as uint32 is the largest value, so assign_users sorts it last and it exceeds any
    // cutoff.
    if (n < minimum) return -1;
    return rms(sum, n);
  }

  // prevtwice gives PREVTWICE - s, so lower scores weigh more; quartic with s = 1000 gives
  // (6250000 - 1000000) / 10000 = 525, then 525 * 525 / 100 rounds to 2756.
  int32_t weight(int32_t u, int32_t c) {
    int32_t s = USERSCORE[(u - 1) * NCAT + c - 1];
    switch (cfg.weight) {
      case Weight::one:
        return 1;
      case Weight::prevtwice:
        return PREVTWICE - s;
      case Weight::quartic: {
        int32_t ss = s * s;
        long double q = (6250000 - ss) / 10000.0L;
        return rl::round_to_int(q * q / 100.0L);
      }
    }
    return 1;
  }

  void score_bins(int32_t c, bool weighted, int32_t mincount, int32_t rows) {
    // Histograms the stars each movie got from the category's first rows slots, each user adding
    // w; a movie rated more than mincount times gets its most weighted star as its bin.
    std::vector<int32_t> HIST((nm() + 1) * 5, 0);
    for (int32_t i = 1; i <= rows; ++i) {
      int32_t u = MEMBERS.at(c, i);
      if (u == 0) continue;
      int32_t w = weighted ? weight(u, c) : 1;
      for (uint32_t j = r.uend[u - 1] + 1; j <= static_cast<uint32_t>(r.uend[u]); ++j) {
        int m = r.umovie[j];
        MCOUNT[m] += 1;
        int32_t& h = HIST[m * 5 + r.ustars[j] - 1];
        // Added as uint32 so a large weighted sum wraps instead of overflowing int32.
        h = static_cast<int32_t>(static_cast<uint32_t>(h) + static_cast<uint32_t>(w));
      }
    }
    for (int32_t m = 1; m <= nm(); ++m) {
      if (MCOUNT[m] > mincount) {
        int best = 1;
        // Strict > keeps the lower star on ties.
        for (int k = 2; k <= 5; ++k)
          if (HIST[m * 5 + k - 1] > HIST[m * 5 + best - 1]) best = k;
        BINSCORE[(c - 1) * nm() + m - 1] = static_cast<uint8_t>(best);
        MCOUNT[m] = 0;
      }
    }
  }

  void assign() {
    // Moves the tables into the Assignment and back, so nothing is copied and USERSCORE, MEMBERS,
    // FILL, TOTAL and ASSIGNED hold assign_users' results afterwards.
    Assignment a;
    a.nusers = r.nusers, a.ncat = NCAT, a.nslot = NSLOT, a.limit = cfg.limit, a.cutoff = CUTOFF;
    a.userscore = std::move(USERSCORE);
    a.members = std::move(MEMBERS.v);
    a.fill = std::move(FILL);
    a.total = TOTAL, a.assigned = ASSIGNED;
    assign_users(a);
    USERSCORE = std::move(a.userscore);
    MEMBERS.v = std::move(a.members);
    FILL = std::move(a.fill);
    TOTAL = a.total, ASSIGNED = a.assigned;
  }

  // One growing step's value of candidate u, or EXCLUDED.
  float candidate_value(const std::vector<int32_t>& sample, int s, int32_t c, int32_t u, bool bucket,
                        float EXCLUDED) {
    // Mean of squared distances to the sampled members that share a movie with u. Bucket mode
    // floors its root to an integer bucket; otherwise the root of (sum - 1) / k, e.g. distances
    // 1000 and 2000 give sqrt(4999999 / 2) = 1581.1. No sharing member, or a zero sum outside
    // bucket mode, gives EXCLUDED.
    float sum = 0;
    int32_t k = 0;
    for (int q = 1; q <= s; ++q) {
      int32_t d = member_distance(r, cfg.distance, MEMBERS.at(c, sample[q]), u);
      if (d != INF) {
        sum = static_cast<float>(sum + static_cast<long double>(d * d));
        ++k;
      }
    }
    if (k == 0) return EXCLUDED;
    if (bucket) return static_cast<float>(std::floor(std::sqrt(static_cast<long double>(sum) / k)));
    if (sum == 0) return EXCLUDED;
    return static_cast<float>(std::sqrt((static_cast<long double>(sum) - 1) / k));
  }

  void grow(uint64_t seed) {
    Draws random(seed);
    // Seeds come from the first tenth of user ids; MARK rejects a repeat, so every category starts
    // from a different user.
    const int32_t SEEDPOOL = rl::round_to_int(static_cast<long double>(r.nusers) * 0.1);
    std::vector<int32_t> MARK(r.nusers + 1, 0), PICKED(NSLOT + 1, 0), SAMPLE(13, 0);
    for (int32_t c = 1; c <= NCAT;) {
      int32_t x = random.draw(SEEDPOOL);
      if (MARK[x] == 1) continue;
      MARK[x] = 1;
      MEMBERS.at(c, 1) = x;
      ++c;
    }
    // From here MARK holds attempt numbers: a user equal to the current attempt is already in this
    // category's current try, so nothing needs clearing between categories or restarts.
    for (auto& m : MARK) m = 0;
    res.out += crlf("Categories seeded. (Part 2 of 6)");
    const bool bucket = cfg.bucket;
    const float EXCLUDED = bucket ? 2147483648.0f : -1.0f;
    std::vector<float> DIST(r.nusers + 1);
    std::vector<int32_t> CAND(r.nusers + 1);
    int32_t attempt = 0;
    for (int32_t c = 1; c <= NCAT; ++c) {
      int32_t s = 0, fails = 0, p = 2;
      ++attempt;
      MARK[MEMBERS.at(c, 1)] = attempt;
      while (p <= NSLOT) {
        res.out += crlf(rl::integer_text(p) + "     ");
        res.out += crlf(rl::integer_text(c) + "     ");
        if (c == 1) res.grow_progress_p.push_back(p);
        // The sample grows by one per step up to 12 distinct filled slots from 1..p - 1, drawn
        // with PICKED rejecting repeats and cleared afterwards.
        if (s < 12) ++s;
        for (int q = 1; q <= s; ++q) {
          int32_t x;
          do x = random.draw(p - 1);
          while (PICKED[x] == 1);
          PICKED[x] = 1;
          SAMPLE[q] = x;
        }
        for (int q = 1; q <= s; ++q) PICKED[SAMPLE[q]] = 0;
        for (int32_t u = 1; u <= r.nusers; ++u)
          DIST[u] = MARK[u] == attempt ? EXCLUDED : candidate_value(SAMPLE, s, c, u, bucket, EXCLUDED);
        int64_t w = 0;
        if (bucket) {
          // Bucket mode orders candidates by integer bucket, keeping user order inside a bucket,
          // instead of sorting.
          std::vector<std::vector<int32_t>> buckets(50001);
          for (int32_t u = 1; u <= r.nusers; ++u)
            if (DIST[u] != EXCLUDED) buckets[static_cast<int32_t>(DIST[u])].push_back(u);
          for (int b = 1; b <= 50000; ++b)
            for (int32_t u : buckets[b]) CAND[++w] = u;
        } else {
          std::vector<float> keys(r.nusers + 1);
          for (int32_t u = 1; u <= r.nusers; ++u)
            if (DIST[u] != EXCLUDED) ++w, keys[w] = DIST[u], CAND[w] = u;
          quicksort_float(keys, CAND, 1, w);
        }
        // The step size for the current sample, cut to the slots still free; fewer candidates than
        // that counts a shortfall.
        const int64_t want = std::min<int64_t>(cfg.step[s - 1], NSLOT - p + 1);
        const int64_t n = std::min<int64_t>(want, w);
        if (n < want) ++res.shortfalls;
        for (int64_t i = 1; i <= n; ++i) MEMBERS.at(c, p + i - 1) = CAND[i], MARK[CAND[i]] = attempt;
        if (n > 0) {
          p += static_cast<int32_t>(n);
          fails = 0;
        } else {
          ++res.empty_steps;
          --s;
          if (++fails == 5) {
            ++res.restarts;
            MEMBERS.at(c, 1) = random.draw(SEEDPOOL);
            s = 0, fails = 0, p = 2, ++attempt;
            MARK[MEMBERS.at(c, 1)] = attempt;
          }
        }
      }
    }
    res.out += crlf("Categories grown. (Part 3 of 6)");
    // Bucket programs save the grown table here as well.
    if (bucket) res.files["catbinweights1.dat"] = members_bytes();
  }

  void refinement(const std::vector<int32_t>& file, uint64_t seed) {
    NCAT = cfg.ncat;
    NSLOT = cfg.nslot;
    MEMBERS.dim(NCAT, NSLOT);
    FILL.assign(NCAT + 1, 0);
    BINSCORE.assign(NCAT * nm(), 0);
    USERSCORE.assign(static_cast<std::size_t>(r.nusers) * NCAT, 0);
    MCOUNT.assign(nm() + 1, 0);
    const int32_t quarter = rl::round_to_int(r.nusers / 4.0L);
    if (cfg.load_mode == 0) {
      grow(seed);
    } else if (cfg.load_mode == 1) {
      read_members(file);
    } else {
      NSLOT = quarter;
      MEMBERS.dim(NCAT, NSLOT);
      read_members(file);
    }
    if (cfg.initial_scoring)
      for (int32_t c = 1; c <= NCAT; ++c) score_bins(c, false, cfg.mincount0, NSLOT);
    const std::string name = cfg.name;
    // The table is resized for the rounds and dim zeroes it, so assignment refills it: catbuild_3
    // takes a sixteenth of the users, catbuild_6 keeps its table and marks every category full so
    // its first rescoring reads every slot, the rest take a quarter.
    if (name == "catbuild_3") {
      NSLOT = rl::round_to_int(r.nusers / 16.0L);
      MEMBERS.dim(NCAT, NSLOT);
    } else if (name == "catbuild_6") {
      for (int32_t c = 1; c <= NCAT; ++c) FILL[c] = NSLOT;
    } else {
      NSLOT = quarter;
      MEMBERS.dim(NCAT, NSLOT);
    }
    // catbuild_3 and 7 lower T by a growing D: for catbuild_7 with 20 rounds, round 1 adds 100 (T
    // 5900), round 2 adds 95 (T 5805), and T is the cutoff. PREVTWICE is twice the previous T.
    // catbuild_4 and 5 use cutoff 2500, catbuild_6 uses 1300 - 10 per round.
    int32_t T = name == "catbuild_3" ? 7000 : name == "catbuild_7" ? 6000 : 1300, D = 0;
    for (int it = 1; it <= cfg.rounds; ++it) {
      if (name == "catbuild_3" || name == "catbuild_7") {
        PREVTWICE = 2 * T;
        D += (cfg.rounds + 1 - it) * 5;
        T = (name == "catbuild_3" ? 7000 : 6000) - D;
        CUTOFF = T;
      } else if (name == "catbuild_4" || name == "catbuild_5") {
        PREVTWICE = 2 * T;
        T = 1300 - it;
        CUTOFF = 2500;
      } else {
        CUTOFF = 1300 - 10 * it;
      }
      TOTAL = 0.0f;
      ASSIGNED = 0;
      // catbuild_6 rescores its bins each round from the members the last assignment filled.
      if (name == "catbuild_6")
        for (int32_t c = 1; c <= NCAT; ++c) score_bins(c, false, 10, FILL[c]);
      for (int32_t c = 1; c <= NCAT; ++c) {
        if (name != "catbuild_3") res.out += crlf(rl::integer_text(c) + (name == "catbuild_6" ? "   " : ""));
        for (int32_t u = 1; u <= r.nusers; ++u) USERSCORE[(u - 1) * NCAT + c - 1] = category_score(u, c);
      }
      // catbuild_6 widens the table to twice the users before its second assignment.
      if (name == "catbuild_6" && it == 2) {
        NSLOT = rl::round_to_int((4 * r.nusers) / 2.0L);
        MEMBERS.dim(NCAT, NSLOT);
      }
      assign();
      // After assignment, catbuild_3, 4 and 5 rescore the bins over every slot, weighting members
      // through weight() and needing more than mincount1 ratings.
      if (name == "catbuild_3" || name == "catbuild_4" || name == "catbuild_5") {
        for (int32_t c = 1; c <= NCAT; ++c) FILL[c] = NSLOT;
        for (int32_t c = 1; c <= NCAT; ++c) score_bins(c, true, cfg.mincount1, NSLOT);
      }
      // With every bin 1, the next round's bin1_25 scoring counts every rated movie.
      if (name == "catbuild_7")
        for (auto& b : BINSCORE) b = 1;
      res.out += crlf(rl::integer_text(it) + "   ");
      res.out += crlf(rl::single_text(TOTAL) + "   " + rl::unsigned_text(ASSIGNED) + "    " +
                      rl::double_text(static_cast<double>(TOTAL / static_cast<long double>(ASSIGNED))) +
                      "   " + rl::integer_text(0) + "       ");
    }
    res.out += crlf("Movies scored on categories. (Part 4 of 6)");
    res.out += crlf("Bin scores per movie translated to user scores per bin. (Part 5 of 6)");
    // weights.dat: NCAT as int32, the BINSCORE bytes, then USERSCORE, in host byte order; the
    // members go to catbinweights1.dat when grown, catbinweights2.dat when read.
    std::string w;
    append(w, &NCAT, 1);
    append(w, BINSCORE.data(), BINSCORE.size());
    append(w, USERSCORE.data(), USERSCORE.size());
    res.files["weights.dat"] = w;
    res.files[cfg.load_mode == 0 ? "catbinweights1.dat" : "catbinweights2.dat"] = members_bytes();
    res.out += crlf("Bin score and user score saved. (Part 6 of 6)");
    res.out += crlf("");
    res.out += crlf("Done!");
  }

  // Per category: MOVBIN is the members' mean star per movie in thousandths (stars 4 and 5 give
  // 4500); UBIN is a user's mean MOVBIN over movies that have one; MOVSPREAD is the root mean of
  // (10 * star - MOVBIN / 100) squared over 100, across every user rating the movie, in
  // thousandths, so a lone star 5 against 4500 gives 500; 65535 means no such rating.
  void mean_flow(const std::vector<int32_t>& file) {
    NCAT = 32;
    NSLOT = rl::round_to_int(r.nusers / 4.0L);
    MEMBERS.dim(NCAT, NSLOT);
    read_members(file);
    MOVBIN.assign(NCAT * nm(), 0);
    MOVSPREAD.assign(NCAT * nm(), 0);
    UBIN.assign(static_cast<std::size_t>(r.nusers) * NCAT, 0);
    USERSCORE.assign(static_cast<std::size_t>(r.nusers) * NCAT, 0);
    std::vector<int32_t> MC(nm() + 1, 0), MSUM(nm() + 1, 0), SQSUM(nm() + 1, 0);
    for (int32_t c = 1; c <= NCAT; ++c) {
      for (int32_t i = 1; i <= NSLOT; ++i) {
        int32_t u = MEMBERS.at(c, i);
        if (u == 0) continue;
        for (uint32_t j = r.uend[u - 1] + 1; j <= static_cast<uint32_t>(r.uend[u]); ++j)
          MC[r.umovie[j]] += 1, MSUM[r.umovie[j]] += r.ustars[j];
      }
      for (int32_t m = 1; m <= nm(); ++m)
        if (MC[m] != 0) {
          MOVBIN[(c - 1) * nm() + m - 1] =
              static_cast<uint16_t>(rl::round_to_int(MSUM[m] * 1000.0L / MC[m]));
          // Zeroed at once so the next category starts clean; MC then counts raters in the spread
          // pass.
          MC[m] = MSUM[m] = 0;
        }
      res.out += crlf(rl::integer_text(c));
      for (int32_t u = 1; u <= r.nusers; ++u) USERSCORE[(u - 1) * NCAT + c - 1] = category_score(u, c);
      for (int32_t u = 1; u <= r.nusers; ++u) {
        int64_t S = 0, n = 0;
        for (uint32_t j = r.uend[u - 1] + 1; j <= static_cast<uint32_t>(r.uend[u]); ++j) {
          int m = r.umovie[j];
          int v = MOVBIN[(c - 1) * nm() + m - 1];
          if (v == 0) continue;
          S += v;
          double t = static_cast<double>((10.0L * r.ustars[j] - v / 100.0L) * (10.0L * r.ustars[j] - v / 100.0L));
          // SQSUM is rounded to an integer after each addition.
          SQSUM[m] = rl::round_to_int(SQSUM[m] + static_cast<long double>(t));
          ++n;
          MC[m] += 1;
        }
        UBIN[(u - 1) * NCAT + c - 1] = n == 0 ? 0 : static_cast<uint16_t>(rl::round_to_int(static_cast<long double>(S) / n));
      }
      for (int32_t m = 1; m <= nm(); ++m) {
        MOVSPREAD[(c - 1) * nm() + m - 1] =
            MC[m] != 0 ? static_cast<uint16_t>(rl::round_to_int(
                             std::sqrt(SQSUM[m] / (static_cast<long double>(MC[m]) * 100)) * 1000.0L))
                       : 65535;
        SQSUM[m] = 0, MC[m] = 0;
      }
    }
    std::string w;
    append(w, &NCAT, 1);
    append(w, UBIN.data(), UBIN.size());
    append(w, MOVBIN.data(), MOVBIN.size());
    append(w, USERSCORE.data(), USERSCORE.size());
    append(w, MOVSPREAD.data(), MOVSPREAD.size());
    res.files["weightsb.dat"] = w;
    res.out += crlf("Done!");
  }
};

}  // namespace

// Merge walk over both users' ratings, which must be sorted by ascending movie; i only moves
// forward. Rules other than all_sq count only a's one-star ratings and charge 1 or 25 when b gave
// another star: under ones_25, two such movies that b rated 1 and 3 give sum 25, common 2, rms
// 3536. No common movie gives INF.
int32_t member_distance(const Ratings& r, Distance rule, int32_t a, int32_t b) {
  uint32_t common = 0, sum = 0;
  uint32_t i = r.uend[b - 1] + 1;
  for (uint32_t j = r.uend[a - 1] + 1; j <= static_cast<uint32_t>(r.uend[a]); ++j) {
    if (rule != Distance::all_sq && r.ustars[j] != 1) continue;
    while (i <= static_cast<uint32_t>(r.uend[b])) {
      if (r.umovie[i] == r.umovie[j]) {
        ++common;
        int x = r.ustars[j], y = r.ustars[i];
        if (rule == Distance::all_sq) sum += (x - y) * (x - y);
        if (rule == Distance::ones_count) sum += y != 1 ? 1 : 0;
        if (rule == Distance::ones_25) sum += y != 1 ? 25 : 0;
        break;
      }
      if (r.umovie[i] < r.umovie[j])
        ++i;
      else
        break;
    }
  }
  if (common == 0) return INF;
  return rms(sum, common);
}

// Ascending sort of keys[lo..hi], moving comp alongside: Lomuto partition around the middle
// element, with ranges kept in a queue instead of recursion; equal keys may change order.
void quicksort_float(std::vector<float>& keys, std::vector<int32_t>& comp, int64_t lo, int64_t hi) {
  std::deque<std::pair<int64_t, int64_t>> work{{lo, hi}};
  while (!work.empty()) {
    auto [a, b] = work.front();
    work.pop_front();
    if (b < a) continue;
    int64_t p = a + (b - a) / 2;
    float P = keys[p];
    std::swap(keys[p], keys[b]), std::swap(comp[p], comp[b]);
    int64_t store = a;
    for (int64_t i = a; i <= b - 1; ++i)
      if (keys[i] <= P) std::swap(keys[i], keys[store]), std::swap(comp[i], comp[store]), ++store;
    std::swap(keys[store], keys[b]), std::swap(comp[store], comp[b]);
    work.emplace_back(a, store - 1);
    work.emplace_back(store + 1, b);
  }
}

void quicksort_row(int32_t* keys, uint8_t* comp, int lo, int hi) {
  std::deque<std::pair<int, int>> work{{lo, hi}};
  while (!work.empty()) {
    auto [a, b] = work.front();
    work.pop_front();
    if (b < a) continue;
    int p = a + (b - a) / 2;
    // Keys compare as uint32, so -1 scores sort after every other value.
    uint32_t P = static_cast<uint32_t>(keys[p]);
    std::swap(keys[p], keys[b]), std::swap(comp[p], comp[b]);
    int store = a;
    for (int i = a; i <= b - 1; ++i)
      if (static_cast<uint32_t>(keys[i]) <= P)
        std::swap(keys[i], keys[store]), std::swap(comp[i], comp[store]), ++store;
    std::swap(keys[store], keys[b]), std::swap(comp[store], comp[b]);
    work.emplace_back(a, store - 1);
    work.emplace_back(store + 1, b);
  }
}

// For each user, orders categories by score and walks them: a full category is skipped and lets
// the user try one more (lim up to NCAT); the walk stops at the first score above cutoff or after
// joining at position lim. With limit 8 and two full categories among the best ten, the user can
// join the other eight.
void assign_users(Assignment& a) {
  const int32_t NCAT = a.ncat;
  for (auto& f : a.fill) f = 0;
  for (int32_t u = 1; u <= a.nusers; ++u) {
    std::vector<uint8_t> order(NCAT + 1);
    for (int k = 1; k <= NCAT; ++k) order[k] = static_cast<uint8_t>(k);
    // row points one before the user's scores so row[1..NCAT] is 1-based; the sort rearranges that
    // part of a.userscore in place, leaving it in ascending order rather than by category.
    int32_t* row = &a.userscore[(u - 1) * NCAT] - 1;
    quicksort_row(row, order.data(), 1, NCAT);
    int32_t lim = a.limit, k = 0;
    for (;;) {
      ++k;
      int32_t c = order[k];
      if (a.fill[c] == a.nslot) {
        if (lim < NCAT) {
          ++lim;
          continue;
        }
        break;
      }
      if (static_cast<uint32_t>(row[k]) > static_cast<uint32_t>(a.cutoff)) break;
      a.total = a.total + static_cast<uint32_t>(row[k]);
      ++a.assigned;
      ++a.fill[c];
      a.members[static_cast<std::size_t>(c - 1) * a.nslot + a.fill[c] - 1] = u;
      if (k == lim) break;
    }
  }
}

// Starts the console text with the Part 1 line, then runs the program's flow; program() throws for
// an unknown name.
Result run(const std::string& name, const Ratings& r, const std::vector<int32_t>& member_file,
           uint64_t seed) {
  Run run(program(name), r);
  run.res.out = crlf("Input data loaded. (Part 1 of 6)");
  if (run.cfg.mean_flow)
    run.mean_flow(member_file);
  else
    run.refinement(member_file, seed);
  return run.res;
}

// Header: movie count, rating count (umovie minus its unused entry 0) and user count, then uend
// and the umovie and ustars entries from 1, all in host byte order.
std::string userdata_bytes(const Ratings& r) {
  std::string s;
  int32_t head[3] = {r.nmovies, static_cast<int32_t>(r.umovie.size()) - 1, r.nusers};
  append(s, head, 3);
  append(s, r.uend.data(), r.uend.size());
  append(s, r.umovie.data() + 1, r.umovie.size() - 1);
  append(s, r.ustars.data() + 1, r.ustars.size() - 1);
  return s;
}

}  // namespace cbref
