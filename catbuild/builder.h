// The state of one builder run: the configuration, the rating lists, the category
// model, the scalars of a refinement round and the random source. Every stage takes
// the parts it works on by reference.
#pragma once

#include <cstdint>
#include <string>

#include "array.h"
#include "config.h"
#include "random.h"

namespace cb {

constexpr int32_t no_common = 2147483647;  // distance of two users without a common movie
constexpr int32_t no_data = -1;            // score without enough counted movies
constexpr int sample_limit = 12;           // largest sample of a growing step

// The training ratings by user; never changed after loading.
struct RatingLists {
  int32_t NMOVIES = 0, NRATINGS = 0, NUSERS = 0;
  rl::Array<int32_t> UEND;     // [0..NUSERS]; user u owns positions UEND[u-1]+1..UEND[u]
  rl::Array<uint16_t> UMOVIE;  // [1..NRATINGS], ascending within a user
  rl::Array<uint8_t> USTARS;   // [1..NRATINGS], 1..5

  // First and last rating position of user u (compared as unsigned).
  uint32_t first(int64_t u) const { return static_cast<uint32_t>(UEND(u - 1)) + 1; }
  uint32_t last(int64_t u) const { return static_cast<uint32_t>(UEND(u)); }
};

// The categories and what describes them.
struct Model {
  int32_t NCAT = 0, NSLOT = 0;
  rl::Array<int32_t> MEMBERS;     // [1..NCAT, 1..NSLOT]; 0 = empty slot
  rl::Array<int32_t> FILL;        // [1..NCAT]
  rl::Array<uint8_t> BINSCORE;    // [1..NCAT, 1..NMOVIES]; 0 = not scored
  rl::Array<int32_t> USERSCORE;   // [1..NUSERS, 1..NCAT]
  rl::Array<uint16_t> MOVBIN;     // [1..NCAT, 1..NMOVIES]
  rl::Array<uint16_t> MOVSPREAD;  // [1..NCAT, 1..NMOVIES]
  rl::Array<uint16_t> UBIN;       // [1..NUSERS, 1..NCAT]
  // Counts of movies whose bin score was not set yet; they carry into the next
  // category scored.
  rl::Array<int32_t> MCOUNT;      // [1..NMOVIES]

  // NSLOT = nslot and MEMBERS sized anew (cleared).
  void resize_members(int32_t nslot) {
    NSLOT = nslot;
    MEMBERS.dim(1, NCAT, 1, NSLOT);
  }
};

// The scalars of the refinement rounds.
struct RoundState {
  int32_t CUTOFF = 0;     // largest score a user may have to join a category
  int32_t PREVTWICE = 0;  // twice the threshold of the round before
  float TOTAL = 0.0f;     // sum of the scores of the round's assignments
  uint32_t ASSIGNED = 0;  // assignments of the round
  int32_t T = 0, D = 0;   // the running threshold and its cumulative decrement
};

struct Builder {
  Config cfg;
  RatingLists lists;
  Model model;
  RoundState round;
  Random random;
};

}  // namespace cb
