// The first stage of every run: the rating lists of every user.
#pragma once

#include "builder.h"

namespace cb {

// Clears the console, seeds the random source, reads and checks userdata1.dat of the
// configuration's folder and prints the first progress line.
void load_rating_lists(Builder& b);

// Rating lists from tables built elsewhere (tests), checked as a load checks them.
RatingLists rating_lists_from(int32_t nmovies, int32_t nusers, rl::Array<int32_t>&& uend,
                              rl::Array<uint16_t>&& umovie, rl::Array<uint8_t>&& ustars);

}  // namespace cb
