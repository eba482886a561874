// Worked examples of the distance, the score, the keyed sort, the bin scores, the
// member weights and the threshold schedules, and the fast routes against literal ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "assign.h"
#include "bin_scores.h"
#include "builder.h"
#include "catbuild_reference.h"
#include "fixtures.h"
#include "grow_lanes.h"
#include "keyed_sort.h"
#include "mean_flow.h"
#include "measures.h"
#include "refine.h"
#include "score_all.h"

namespace {

// The builder's distance rules and the reference's.
const std::pair<cb::DistanceRule, cbref::Distance> distance_rules[] = {
    {cb::DistanceRule::all_sq, cbref::Distance::all_sq},
    {cb::DistanceRule::ones_count, cbref::Distance::ones_count},
    {cb::DistanceRule::ones_25, cbref::Distance::ones_25},
};

cbref::Distance reference_rule(cb::DistanceRule rule) {
  for (auto [mine, theirs] : distance_rules)
    if (mine == rule) return theirs;
  return cbref::Distance::all_sq;
}

TEST(Distance, WorkedExamplesAndSentinels) {
  // User 1 (member): one-star ratings of movies 1, 2, 3 and a 5 on movie 4.
  // User 2 (candidate): rates movies 1, 2, 3 with 1, 3, 5; user 3 shares nothing;
  // user 4 has no ratings; user 5 shares only its last movie (4) with user 1.
  auto r = fx::explicit_ratings(10, {{{1, 1}, {2, 1}, {3, 1}, {4, 5}},
                                     {{1, 1}, {2, 3}, {3, 5}},
                                     {{7, 2}},
                                     {},
                                     {{3, 1}, {4, 1}}});
  auto lists = fx::lists(r);
  const auto ones_count = cb::configuration(3).distance;
  EXPECT_EQ(cb::member_distance(lists, ones_count, 1, 2), 816);
  EXPECT_EQ(cb::member_distance(lists, ones_count, 1, 3), cb::no_common);
  EXPECT_EQ(cb::member_distance(lists, ones_count, 1, 4), cb::no_common);
  EXPECT_EQ(cb::member_distance(lists, ones_count, 4, 1), cb::no_common);
  // dist_all_sq: movie 4 is candidate 5's last and rated (5, 1)
  const auto all_sq = cb::configuration(4).distance;
  auto r2 = fx::explicit_ratings(10, {{{4, 5}}, {{2, 3}, {4, 1}}});
  EXPECT_EQ(cb::member_distance(fx::lists(r2), all_sq, 1, 2), 4000);
  // Common movies 3 and 4 with candidate 5: (1-1)^2 and (5-1)^2 -> sqrt(8).
  EXPECT_EQ(cb::member_distance(lists, all_sq, 1, 5), 2828);
  for (auto [rule, literal] : distance_rules)
    for (int a = 1; a <= 5; ++a)
      for (int b = 1; b <= 5; ++b)
        EXPECT_EQ(cb::member_distance(lists, rule, a, b), cbref::member_distance(r, literal, a, b));
}

TEST(Score, WorkedExamples) {
  // Nine counted movies that all agree still give -1 under score_all_bin10.
  std::vector<std::pair<int, int>> nine;
  for (int m = 1; m <= 9; ++m) nine.push_back({m, 3});
  auto r = fx::explicit_ratings(20, {nine, {{1, 1}, {2, 1}}});
  auto lists = fx::lists(r);
  cb::Model model;
  model.NCAT = 32;
  model.BINSCORE.dim(1, 32, 1, 20);
  model.MOVBIN.dim(1, 32, 1, 20);
  for (int m = 1; m <= 9; ++m) model.BINSCORE(1, m) = 3;
  const auto all_bin10 = cb::configuration(6).score;
  EXPECT_EQ(cb::category_score(lists, model, all_bin10, 1, 1), -1);
  model.BINSCORE(1, 10) = 3;
  auto r10 = nine;
  r10.push_back({10, 3});
  EXPECT_EQ(cb::category_score(fx::lists(fx::explicit_ratings(20, {r10})), model, all_bin10, 1, 1), 0);
  // score_ones_mean: 2500 is read as 2 (ties to even), 3500 as 4.
  const auto ones_mean = cb::configuration(1).score;
  model.MOVBIN(1, 1) = 2500;
  model.MOVBIN(1, 2) = 3500;
  EXPECT_EQ(cb::category_value(model, ones_mean, 1, 1), 2);
  EXPECT_EQ(cb::category_value(model, ones_mean, 1, 2), 4);
  // User 2: one-star ratings against 2 and 4: sqrt((1 + 9) / 2) -> 2236.
  EXPECT_EQ(cb::category_score(lists, model, ones_mean, 2, 1), 2236);
}

TEST(QuicksortKeyed, EqualKeysAndUnsignedScores) {
  int32_t keys[5] = {0, 7, -1, 7, 0};
  uint8_t comp[5] = {0, 1, 2, 3, 4};
  cb::quicksort_keyed(keys, comp, 1, 4);
  EXPECT_EQ(std::vector<int32_t>(keys + 1, keys + 5), (std::vector<int32_t>{0, 7, 7, -1}));
  EXPECT_EQ(std::vector<uint8_t>(comp + 1, comp + 5), (std::vector<uint8_t>{4, 1, 3, 2}));
}

TEST(QuicksortKeyed, PrefixSortMatchesFullSort) {
  std::mt19937_64 g(7);
  for (int trial = 0; trial < 400; ++trial) {
    int n = 1 + static_cast<int>(g() % 300);
    int distinct = 1 + static_cast<int>(g() % (trial % 3 == 0 ? 3 : 60));
    std::vector<float> keys(n + 1);
    std::vector<int32_t> comp(n + 1);
    for (int i = 1; i <= n; ++i) keys[i] = static_cast<float>(g() % distinct) * 0.5f, comp[i] = i;
    auto k2 = keys;
    auto c2 = comp;
    cbref::quicksort_float(keys, comp, 1, n);
    int limit = trial % 4 == 0 ? n : 1 + static_cast<int>(g() % n);
    cb::quicksort_keyed_prefix(k2.data(), c2.data(), 1, n, limit);
    for (int i = 1; i <= limit; ++i) {
      ASSERT_EQ(k2[i], keys[i]) << trial << " " << i;
      ASSERT_EQ(c2[i], comp[i]) << trial << " " << i;
    }
    if (limit == n) {
      // The full sort of the builder is the literal one.
      std::vector<float> k3(k2.size());
      std::vector<int32_t> c3(c2.size());
      for (int i = 1; i <= n; ++i) k3[i] = static_cast<float>(i % distinct), c3[i] = i;
      auto k4 = k3;
      auto c4 = c3;
      cbref::quicksort_float(k3, c3, 1, n);
      cb::quicksort_keyed(k4.data(), c4.data(), 1, n);
      ASSERT_EQ(c3, c4);
    }
  }
}

// The row sort made only as far as it is read gives the literal sort's entries at
// every position read: rows with few distinct scores (and -1), positions before
// `from` never read, and reads that stop early.
TEST(QuicksortKeyed, LazyRowSortMatchesFullSortWhereRead) {
  std::mt19937_64 g(17);
  for (int trial = 0; trial < 600; ++trial) {
    const int n = 1 + static_cast<int>(g() % 64);
    const int distinct = 1 + static_cast<int>(g() % (trial % 2 ? 4 : 40));
    int32_t keys[257], full[257];
    uint8_t comp[257], full_comp[257];
    for (int i = 1; i <= n; ++i) {
      const int v = static_cast<int>(g() % distinct);
      keys[i] = full[i] = v == 0 ? -1 : v * 100;
      comp[i] = full_comp[i] = static_cast<uint8_t>(i);
    }
    cbref::quicksort_row(full, full_comp, 1, n);
    const int from = 1 + static_cast<int>(g() % n);
    const int last = from + static_cast<int>(g() % (n - from + 1));
    cb::LazyRowSort sort(keys, comp, 1, n, from);
    for (int k = from; k <= last; ++k) {
      sort.ready(k);
      ASSERT_EQ(keys[k], full[k]) << trial << " " << k;
      ASSERT_EQ(comp[k], full_comp[k]) << trial << " " << k;
    }
  }
}

// The bucket value (the floor of the root) equals the extended-precision floor, for
// sums at, just below and just above k times a square, random sums, and sums of up
// to 2^53.
TEST(Roots, BucketValueEqualsExtendedFloor) {
  std::mt19937_64 g(21);
  const auto extended = [](float sum, int32_t k) {
    return static_cast<float>(std::floor(std::sqrt(static_cast<long double>(sum) / k)));
  };
  for (int trial = 0; trial < 200000; ++trial) {
    const int32_t k = 1 + static_cast<int32_t>(g() % 12);
    float sum;
    if (trial % 3 == 0) {
      const double n = static_cast<double>(g() % 5000);
      sum = static_cast<float>(n * n * k + static_cast<double>(static_cast<int>(g() % 5)) - 2);
      if (sum < 0) sum = 0;
    } else if (trial % 3 == 1) {
      sum = static_cast<float>(g() % (uint64_t{1} << 29));
    } else {
      sum = static_cast<float>(static_cast<double>(g() % (uint64_t{1} << 53)));
    }
    ASSERT_EQ(cb::bucket_value(sum, k), extended(sum, k)) << sum << " / " << k;
  }
}

TEST(ScoreBins, TiesCarryOverAndWeights) {
  // Movie 1: member stars 1,1,1,1,2,2,2,2,3 -> counts (4, 4, 1, 0, 0) -> bin 1.
  // Movie 2: rated by exactly mincount (2) members of category 1: bin kept, and its
  // count carries into category 2, where one more rating passes mincount.
  std::vector<std::vector<std::pair<int, int>>> users;
  for (int s : {1, 1, 1, 1, 2, 2, 2, 2, 3}) users.push_back({{1, s}});
  users.push_back({{2, 4}});
  users.push_back({{2, 4}});
  users.push_back({{2, 5}});
  auto lists = fx::lists(fx::explicit_ratings(3, users));
  cb::Model model;
  model.NCAT = 32;
  model.NSLOT = 11;
  model.MEMBERS.dim(1, 32, 1, 11);
  model.BINSCORE.dim(1, 32, 1, 3);
  model.USERSCORE.dim(1, 12, 1, 32);
  model.MCOUNT.dim(1, 3);
  for (int i = 1; i <= 11; ++i) model.MEMBERS(1, i) = i;
  model.MEMBERS(2, 1) = 12;
  model.BINSCORE(1, 2) = 3;
  const auto one = cb::MemberWeight::one;
  const cb::MovieBlocks blocks(lists, 32);
  cb::score_bins(lists, blocks, model, 1, one, 0, 2, 11);
  EXPECT_EQ(model.BINSCORE(1, 1), 1);
  EXPECT_EQ(model.BINSCORE(1, 2), 3);
  cb::score_bins(lists, blocks, model, 2, one, 0, 2, 11);
  EXPECT_EQ(model.BINSCORE(2, 2), 5);
  // catbuild_4's member weight.
  EXPECT_EQ(cb::member_weight(cb::configuration(4).weight, 0, 0), 3906);
  EXPECT_EQ(cb::member_weight(cb::configuration(4).weight, 0, 2500), 0);
  EXPECT_EQ(cb::member_weight(cb::configuration(5).weight, 2600, -1), 2601);
}

TEST(Thresholds, Schedules) {
  struct Case {
    const cb::Config* cfg;
    std::vector<int32_t> cutoff, prevtwice;  // leading rounds; back() checked at the last
    int32_t last_cutoff, last_prevtwice;
  };
  std::vector<Case> cases = {
      {&cb::configuration(3), {6900, 6805, 6715}, {14000, 13800, 13610}, 5950, 0},
      {&cb::configuration(7), {5900, 5805}, {12000, 11800}, 4950, 0},
      {&cb::configuration(5), {2500, 2500}, {2600, 2598}, 2500, 2582},
      {&cb::configuration(4), {2500}, {2600}, 2500, 2582},
      {&cb::configuration(6), {1290, 1280}, {}, 1200, 0},
  };
  for (const auto& k : cases) {
    const cb::Config& cfg = *k.cfg;
    cb::RoundState round;
    round.T = cfg.threshold_start;
    for (int it = 1; it <= cfg.rounds; ++it) {
      cb::round_thresholds(cfg, it, round);
      if (it <= static_cast<int>(k.cutoff.size())) {
        EXPECT_EQ(round.CUTOFF, k.cutoff[it - 1]) << cfg.name;
      }
      if (it <= static_cast<int>(k.prevtwice.size())) {
        EXPECT_EQ(round.PREVTWICE, k.prevtwice[it - 1]) << cfg.name;
      }
    }
    EXPECT_EQ(round.CUTOFF, k.last_cutoff) << cfg.name;
    if (k.last_prevtwice) {
      EXPECT_EQ(round.PREVTWICE, k.last_prevtwice) << cfg.name;
    }
  }
}

// All users against all categories at once equals the pairwise score, for every rule,
// both category counts, each instruction set the machine runs and a user whose list is
// long enough to empty the 16-bit sums
// (3900 ratings: more than 257 blocks of 15).
TEST(FastRoutes, AllCategoryScoresEqualPairwiseScores) {
  auto r = fx::random_ratings(11, 60, 4000, 1, 40, 3900);
  auto lists = fx::lists(r);
  const int32_t NMOVIES = lists.NMOVIES, NUSERS = lists.NUSERS;
  std::mt19937_64 g(3);
  for (int number = 1; number <= 7; ++number)
    for (int ncat : {32, 64}) {
      const cb::Config* k = &cb::configuration(number);
      const cb::ScoreRule rule = k->score;
      cb::Model model;
      model.NCAT = ncat;
      model.BINSCORE.dim(1, ncat, 1, NMOVIES);
      model.MOVBIN.dim(1, ncat, 1, NMOVIES);
      for (int c = 1; c <= ncat; ++c)
        for (int m = 1; m <= NMOVIES; ++m) {
          // Mostly ones in some categories, so the one-star rules count often.
          model.BINSCORE(c, m) = static_cast<uint8_t>(c % 4 == 0 ? (g() % 3 == 0 ? 0 : 1) : g() % 6);
          model.MOVBIN(c, m) = static_cast<uint16_t>(g() % 5 == 0 ? 0 : 1000 + g() % 4001);
        }
      std::vector<uint8_t> vals(static_cast<std::size_t>(ncat) * NMOVIES);
      for (int c = 1; c <= ncat; ++c)
        for (int m = 1; m <= NMOVIES; ++m)
          vals[(c - 1) * NMOVIES + m - 1] = static_cast<uint8_t>(cb::category_value(model, rule, c, m));
      for (auto kernel : {cb::Kernel::avx512, cb::Kernel::avx2, cb::Kernel::plain}) {
        if (!cb::kernel_runs(kernel)) continue;
        std::vector<int32_t> out(static_cast<std::size_t>(NUSERS) * ncat);
        cb::score_all_users(lists, ncat, rule, vals.data(), out.data(), kernel);
        for (int u = 1; u <= NUSERS; ++u)
          for (int c = 1; c <= ncat; ++c)
            ASSERT_EQ(out[(u - 1) * ncat + c - 1], cb::category_score(lists, model, rule, u, c))
                << k->name << " " << u << " " << c << " kernel " << static_cast<int>(kernel);
      }
    }
}

// The distances of one pass equal the literal merges, with the sum of squares over
// each sample added in sample order in single precision: several samples of different
// sizes side by side (more than one vector of lanes), each instruction set the machine
// runs, and users long enough to empty the 16-bit sums.
TEST(FastRoutes, SampleDistancesEqualLiteralMerges) {
  auto r = fx::random_ratings(5, 300, 4300, 0, 30, 4200);
  auto lists = fx::lists(r);
  const int32_t NUSERS = lists.NUSERS;
  std::mt19937_64 g(9);
  cb::LaneScratch scratch;
  for (auto kernel : {cb::Kernel::avx512, cb::Kernel::avx2, cb::Kernel::plain}) {
    if (!cb::kernel_runs(kernel)) continue;
    for (int number : {3, 4, 5}) {
      const cb::Config& cfg = cb::configuration(number);
      const int sizes[] = {1, 5, 12, 12, 3, 12, 7};
      const int samples = number == 4 ? 7 : 3;
      std::vector<std::vector<uint64_t>> excluded(samples, std::vector<uint64_t>(NUSERS / 64 + 1));
      std::vector<std::vector<float>> dist(samples, std::vector<float>(NUSERS + 1));
      std::vector<cb::SampleLanes> batch(samples);
      for (int b = 0; b < samples; ++b) {
        batch[b].s = sizes[b];
        for (int q = 0; q < sizes[b]; ++q) {
          batch[b].users[q] = q == 0 ? 1 : 1 + static_cast<int32_t>(g() % NUSERS);
          cb::add_to_set(excluded[b].data(), batch[b].users[q]);
        }
        batch[b].excluded = excluded[b].data();
        batch[b].dist = dist[b].data();
      }
      cb::sample_distances(lists, cfg.distance, cfg.variant, batch, scratch, kernel);
      const bool bucket = cfg.variant == cb::GrowVariant::bucket;
      const float excluded_mark = bucket ? 2147483648.0f : -1.0f;
      for (int b = 0; b < samples; ++b)
        for (int u = 1; u <= NUSERS; ++u) {
          float expect;
          if (cb::in_set(excluded[b].data(), u)) {
            expect = excluded_mark;
          } else {
            float sum = 0;
            int kk = 0;
            for (int q = 0; q < batch[b].s; ++q) {
              int32_t d = cbref::member_distance(r, reference_rule(cfg.distance), batch[b].users[q], u);
              if (d == cb::no_common) continue;
              sum = static_cast<float>(sum + static_cast<long double>(d * d));
              ++kk;
            }
            if (kk == 0)
              expect = excluded_mark;
            else if (bucket)
              expect = static_cast<float>(std::floor(std::sqrt(static_cast<long double>(sum) / kk)));
            else if (sum == 0)
              expect = excluded_mark;
            else
              expect = static_cast<float>(std::sqrt((static_cast<long double>(sum) - 1) / kk));
          }
          ASSERT_EQ(std::memcmp(&dist[b][u], &expect, 4), 0)
              << cfg.name << " kernel " << static_cast<int>(kernel) << " sample " << b << " u=" << u;
        }
    }
  }
}

// The assignment of a round (rows ranked by the faster route, ties checked) equals the
// keyed quicksort and the literal walk: rows with many equal scores, scores above the
// cutoff and -1, small categories that fill up early, every limit from a few to all
// categories, and scores outside 0..5000 that only the keyed quicksort ranks.
TEST(FastRoutes, AssignmentEqualsLiteralRankingAndWalk) {
  std::mt19937_64 g(13);
  const int32_t common[] = {0, 0, 500, 1000, 1000, 2500, 2501, 4000, 5000, 6000, -1, -1};
  for (int trial = 0; trial < 90; ++trial) {
    const int32_t ncat = trial % 3 == 0 ? 32 : trial % 3 == 1 ? 64 : 20;
    const int32_t nusers = 400;
    const int32_t limits[] = {1, 4, 8, 32, ncat};
    const int32_t limit = std::min(ncat, limits[g() % 5]);
    const int32_t nslot = 5 + static_cast<int32_t>(g() % 60);
    cbref::Assignment a;
    a.nusers = nusers, a.ncat = ncat, a.nslot = nslot, a.limit = limit;
    a.cutoff = trial % 4 == 0 ? 6900 : trial % 4 == 1 ? 2500 : 1000;
    a.userscore.resize(static_cast<std::size_t>(nusers) * ncat);
    const int spread = 1 + static_cast<int>(g() % 4);  // fewer distinct scores, more ties
    for (int32_t u = 0; u < nusers; ++u) {
      const int kind = static_cast<int>(g() % 5);
      for (int32_t c = 0; c < ncat; ++c) {
        int32_t& v = a.userscore[static_cast<std::size_t>(u) * ncat + c];
        if (kind == 0)
          v = common[g() % (3 * spread)];
        else if (kind == 1)
          v = static_cast<int32_t>(g() % 5001);
        else if (kind == 2)
          v = 1000;
        else
          v = common[g() % 12];
        if (g() % 997 == 0) v = 70000 + static_cast<int32_t>(g() % 5);
      }
    }
    a.members.resize(static_cast<std::size_t>(ncat) * nslot);
    for (auto& m : a.members) m = static_cast<int32_t>(g() % (nusers + 1));
    a.fill.assign(ncat + 1, 0);
    a.total = 12.5f;
    a.assigned = 3;

    cb::Model model;
    model.NCAT = ncat;
    model.NSLOT = nslot;
    model.MEMBERS.dim(1, ncat, 1, nslot);
    std::copy(a.members.begin(), a.members.end(), model.MEMBERS.data());
    model.FILL.dim(1, ncat);
    model.USERSCORE.dim(1, nusers, 1, ncat);
    std::copy(a.userscore.begin(), a.userscore.end(), model.USERSCORE.data());
    cb::RoundState round;
    round.CUTOFF = a.cutoff;
    round.TOTAL = a.total;
    round.ASSIGNED = a.assigned;

    cbref::assign_users(a);
    cb::assign_users(limit, model, round);
    ASSERT_TRUE(std::equal(a.userscore.begin(), a.userscore.end(), model.USERSCORE.data())) << trial;
    ASSERT_TRUE(std::equal(a.members.begin(), a.members.end(), model.MEMBERS.data())) << trial;
    ASSERT_TRUE(std::equal(a.fill.begin() + 1, a.fill.end(), model.FILL.data())) << trial;
    ASSERT_EQ(std::memcmp(&a.total, &round.TOTAL, 4), 0) << trial;
    ASSERT_EQ(a.assigned, round.ASSIGNED) << trial;
  }
}

// Members of category 1 as given, the statistics of all categories.
void statistics(const cb::RatingLists& lists, cb::Model& model, const std::vector<int32_t>& members) {
  model.NCAT = 32;
  model.resize_members(static_cast<int32_t>(members.size()));
  for (std::size_t i = 0; i < members.size(); ++i) model.MEMBERS(1, i + 1) = members[i];
  cb::category_statistics_all(cb::configuration(2), lists, model);
}

TEST(MeanStatistics, WorkedExamples) {
  // Members 1..3 of category 1 rate movie 1 with 5, 4, 4 and members 4, 5 rate movie
  // 2 with 1, 2. Movie 3 (mean 4000 from member 6) is rated 5 and 3 by users 6 and 7;
  // user 7 is no member. Movie 4 is rated only by user 8, who is no member.
  auto r = fx::explicit_ratings(4, {{{1, 5}}, {{1, 4}}, {{1, 4}}, {{2, 1}}, {{2, 2}},
                                    {{3, 4}}, {{3, 5}}, {{3, 3}, {4, 2}}});
  cb::Model model;
  statistics(fx::lists(r), model, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(model.MOVBIN(1, 1), 4333);
  EXPECT_EQ(model.MOVBIN(1, 2), 1500);
  EXPECT_EQ(model.MOVBIN(1, 4), 0);
  EXPECT_EQ(model.MOVSPREAD(1, 4), 65535);
  EXPECT_EQ(model.UBIN(8, 1), 4000);
  // Movie 3: ratings 4, 5, 3 against 4000 -> t = 0, 100, 100: sqrt(200 / 300) -> 816.
  EXPECT_EQ(model.MOVSPREAD(1, 3), 816);
  EXPECT_EQ(model.MOVSPREAD(2, 3), 65535);
  EXPECT_EQ(model.UBIN(1, 2), 0);
  // The worked spread: a movie with mean 4000 rated 5 and 3 by all users.
  // Members rate 4 and 4 -> 4000; users rate 4, 4, 5, 3 -> t = 0, 0, 100, 100.
  auto r2 = fx::explicit_ratings(1, {{{1, 4}}, {{1, 4}}, {{1, 5}}, {{1, 3}}});
  statistics(fx::lists(r2), model, {1, 2});
  EXPECT_EQ(model.MOVBIN(1, 1), 4000);
  EXPECT_EQ(model.MOVSPREAD(1, 1), 707);
  // Only user 1 is a member (mean 4000); the ratings 5 and 3 of users 2 and 3 and the
  // 4 of user 1 give SQSUM 200 over 3 ratings.
  auto r3 = fx::explicit_ratings(1, {{{1, 4}}, {{1, 5}}, {{1, 3}}});
  statistics(fx::lists(r3), model, {1});
  EXPECT_EQ(model.MOVSPREAD(1, 1), 816);
  // A mean above 13107 ratings: 20000 members rating 5 give exactly 5000.
  std::vector<std::vector<std::pair<int, int>>> many(20000, {{1, 5}});
  std::vector<int32_t> all(20000);
  for (int i = 0; i < 20000; ++i) all[i] = i + 1;
  statistics(fx::lists(fx::explicit_ratings(1, many)), model, all);
  EXPECT_EQ(model.MOVBIN(1, 1), 5000);
  EXPECT_EQ(model.MOVSPREAD(1, 1), 0);
}

}  // namespace
