// Assignment of the users to their best categories in a refinement round.
#pragma once

#include "builder.h"

namespace cb {

// MEMBERS filled anew from USERSCORE (FILL from 0): every user's row is ranked in place
// (ascending as unsigned, in the arrangement the keyed quicksort gives equal scores),
// and the user joins, in ranked order, up to `limit` categories whose score is within
// CUTOFF, passing over full ones (at most NCAT - limit of them). TOTAL and ASSIGNED
// count the joins.
void assign_users(int32_t limit, Model& model, RoundState& round);

}  // namespace cb
