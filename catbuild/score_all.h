// Every user's score against every category at once.
#pragma once

#include <cstdint>

#include "builder.h"
#include "kernels.h"

namespace cb {

// out[(u-1) * ncat + (c-1)] = category_score(u, c) for every user u and category c,
// from per-category movie values vals[(c-1) * NMOVIES + (m-1)] (0..5, the layout of
// BINSCORE).
void score_all_users(const RatingLists& lists, int32_t ncat, ScoreRule rule,
                     const uint8_t* vals, int32_t* out, Kernel kernel = Kernel::best);

}  // namespace cb
