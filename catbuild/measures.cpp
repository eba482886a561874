#include "measures.h"

#include <cmath>

#include "convert.h"

namespace cb {

float single_root(double numerator, uint32_t n) {
  // The root in double precision is within 2^-51 of the exact one, the extended one
  // within 2^-62: both round to the same float unless the root lies within 2^-40 of
  // a rounding boundary (then the two ends of that margin round apart), where the
  // extended route decides.
  const double r = std::sqrt(numerator / n);
  const float low = static_cast<float>(r * (1 - 0x1p-40)), high = static_cast<float>(r * (1 + 0x1p-40));
  if (low == high) return low;
  return static_cast<float>(std::sqrt(static_cast<long double>(numerator) / n));
}

int32_t rms_thousand(uint32_t sum, uint32_t n) {
  // 1000 x a float is exact in double precision; through a 64-bit integer whose low
  // 32 bits are the result.
  const float s = single_root(sum, n);
  const double x = 1000.0 * s;
  // Below 2^62 the double's own rounding to an integer gives the same value as the
  // extended one, without the slow extended instructions.
  if (x >= 0.0 && x < 0x1p62)
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(std::nearbyint(x))));
  return static_cast<int32_t>(static_cast<uint32_t>(rl::round_to_int64(x)));
}

float bucket_value(float sum, int32_t k) {
  // A whole sum below 2^53 (always so for a sum of whole squares): the floor of the
  // exact root, found in whole numbers. The extended route gives the same: sum / k is
  // n^2 exactly or lies at least 1 / k from every square, far beyond its rounding.
  const double whole = static_cast<double>(sum);
  if (whole >= 0.0 && whole < 0x1p53 && whole == static_cast<double>(static_cast<uint64_t>(whole)) &&
      k >= 1 && k <= 4096) {
    const uint64_t s = static_cast<uint64_t>(whole), n = static_cast<uint64_t>(k);
    uint64_t r = static_cast<uint64_t>(std::sqrt(whole / n));
    while ((r + 1) * (r + 1) * n <= s) ++r;
    while (r * r * n > s) --r;
    return static_cast<float>(r);
  }
  return static_cast<float>(std::floor(std::sqrt(static_cast<long double>(sum) / k)));
}

int32_t member_distance(const RatingLists& lists, DistanceRule rule, int32_t a, int32_t b) {
  uint32_t common = 0, sum = 0;
  const bool ones_only = rule != DistanceRule::all_sq;
  const uint32_t miss = rule == DistanceRule::ones_25 ? 25 : 1;
  const auto& UMOVIE = lists.UMOVIE;
  const auto& USTARS = lists.USTARS;
  uint32_t i = lists.first(b);
  const uint32_t bend = lists.last(b);
  const uint32_t aend = lists.last(a);
  for (uint32_t j = lists.first(a); j <= aend; ++j) {
    if (ones_only && USTARS(j) != 1) continue;
    while (i <= bend) {
      if (UMOVIE(i) == UMOVIE(j)) {
        ++common;
        int x = USTARS(j), y = USTARS(i);
        if (ones_only)
          sum += y != 1 ? miss : 0;
        else
          sum += static_cast<uint32_t>((x - y) * (x - y));
        break;
      }
      if (UMOVIE(i) < UMOVIE(j))
        ++i;
      else
        break;
    }
  }
  if (common == 0) return no_common;
  return rms_thousand(sum, common);
}

void score_term(ScoreRule rule, int x, int v, int& term, int& counted) {
  term = 0;
  counted = 0;
  switch (rule) {
    case ScoreRule::ones_mean:
      counted = x == 1 && v != 0;
      term = (x - v) * (x - v);
      break;
    case ScoreRule::all_mean:
    case ScoreRule::all_bin:
    case ScoreRule::all_bin10:
      counted = v != 0;
      term = (x - v) * (x - v);
      break;
    case ScoreRule::bin1_count:
      counted = v == 1;
      term = x != 1 ? 1 : 0;
      break;
    case ScoreRule::ones_bin:
      counted = x == 1 && v != 0;
      term = v != 1 ? 25 : 0;
      break;
    case ScoreRule::bin1_25:
      counted = v == 1;
      term = x != 1 ? 25 : 0;
      break;
  }
  if (!counted) term = 0;
}

int score_minimum(ScoreRule rule) { return rule == ScoreRule::all_bin10 ? 10 : 1; }

int category_value(const Model& model, ScoreRule rule, int32_t c, int32_t m) {
  if (rule == ScoreRule::ones_mean || rule == ScoreRule::all_mean)
    return rl::round_to_int(model.MOVBIN(c, m) / 1000.0L);
  return model.BINSCORE(c, m);
}

int32_t category_score(const RatingLists& lists, const Model& model, ScoreRule rule, int32_t u,
                       int32_t c) {
  uint32_t n = 0, sum = 0;
  const uint32_t end = lists.last(u);
  for (uint32_t j = lists.first(u); j <= end; ++j) {
    int term, counted;
    score_term(rule, lists.USTARS(j), category_value(model, rule, c, lists.UMOVIE(j)), term,
               counted);
    n += counted;
    sum += term;
  }
  if (n < static_cast<uint32_t>(score_minimum(rule))) return no_data;
  return rms_thousand(sum, n);
}

}  // namespace cb
