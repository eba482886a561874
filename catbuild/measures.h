// The member-to-candidate distance and the user-to-category score, one pair at a time.
#pragma once

#include <cstdint>

#include "builder.h"

namespace cb {

// The square root of numerator / n (numerator a whole number below 2^53), computed
// with a 64-bit mantissa and rounded to single precision.
float single_root(double numerator, uint32_t n);
// 1000 x the single-precision root of sum / n, rounded (ties to even).
int32_t rms_thousand(uint32_t sum, uint32_t n);
// floor(sqrt(sum / k)) as computed with a 64-bit mantissa (sum >= 0, k >= 1).
float bucket_value(float sum, int32_t k);

// Distance from member a to candidate b: 0..5000, or no_common.
int32_t member_distance(const RatingLists& lists, DistanceRule rule, int32_t a, int32_t b);

// The term and count of one rating x against category value v under a score rule.
void score_term(ScoreRule rule, int x, int v, int& term, int& counted);
// Fewest counted movies that give a score.
int score_minimum(ScoreRule rule);
// Category value of movie m in category c: BINSCORE, or the rounded MOVBIN / 1000.
int category_value(const Model& model, ScoreRule rule, int32_t c, int32_t m);
// Score of user u against category c: 0..5000, or no_data.
int32_t category_score(const RatingLists& lists, const Model& model, ScoreRule rule, int32_t u,
                       int32_t c);

}  // namespace cb
