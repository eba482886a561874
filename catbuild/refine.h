// Refinement: user scores against the categories, assignment of users to their best
// categories, and new bin scores, over a fixed number of rounds.
#pragma once

#include "builder.h"

namespace cb {

// Step a of round it: PREVTWICE, CUTOFF and the running threshold T and decrement D.
void round_thresholds(const Config& cfg, int it, RoundState& round);

// The whole flow of the refinement configurations, up to "Done!".
void run_refinement(Builder& b);

}  // namespace cb
