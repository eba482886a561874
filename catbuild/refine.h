// Refinement: user scores against the categories, assignment of users to their best
// categories, and new bin scores, over a fixed number of rounds.
#pragma once

#include "builder.h"

namespace cb {

// Step a of round it: PREVTWICE, CUTOFF and the running threshold T and decrement D.
void round_thresholds(const Config& cfg, int it, RoundState& round);

// MEMBERS filled anew from USERSCORE: every user's row is ranked (ascending, as
// unsigned, by the keyed quicksort) and the user joins up to LIMIT of its best
// categories whose score is within CUTOFF, passing over full ones.
void assign_users(int32_t limit, Model& model, RoundState& round);

// The whole flow of the refinement configurations, up to "Done!".
void run_refinement(Builder& b);

}  // namespace cb
