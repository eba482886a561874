// Seeding and growing categories from random seed users (load_mode 0).
#pragma once

#include "builder.h"

namespace cb {

// Fills every row of MEMBERS (sized NCAT x NSLOT): one random seed user per category,
// then the users nearest to random samples of the category's members, step by step.
// Prints the growing progress; the bucket variant then writes catbinweights1.dat.
void seed_and_grow(Builder& b);

}  // namespace cb
