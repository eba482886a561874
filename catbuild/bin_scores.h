// Bin scores: the most weighted rating value of each movie among a category's members.
#pragma once

#include <cstdint>
#include <vector>

#include "builder.h"

namespace cb {

// Weight of a member whose ranked score entry is s under the rule (one and none
// weigh every member 1).
int32_t member_weight(MemberWeight rule, int32_t prevtwice, int32_t s);

// The tallies go through the movies block by block (a block's tallies of every
// category stay in the cache); this is where each user's list enters each block. The
// rating lists never change, so it is made once per run.
struct MovieBlocks {
  MovieBlocks(const RatingLists& lists, int32_t ncat);
  int32_t per_block = 0;      // movies of a block
  int32_t blocks = 0;
  std::vector<uint16_t> cut;  // b * NUSERS + (u-1): ratings of user u before block b
};

// Row c of BINSCORE from slots 1..rows of category c: a movie whose member count,
// added to the count carried in MCOUNT, exceeds mincount gets the rating value of
// the largest weighted count (ties to the lower value) and its count is cleared;
// otherwise its bin score stays and the count carries on. A member's weight comes
// from its USERSCORE entry at column c.
void score_bins(const RatingLists& lists, const MovieBlocks& blocks, Model& model, int32_t c,
                MemberWeight weight, int32_t prevtwice, int32_t mincount, int32_t rows);
// score_bins for every category in order, rows[c] slots of category c.
void score_bins_all(const RatingLists& lists, const MovieBlocks& blocks, Model& model,
                    MemberWeight weight, int32_t prevtwice, int32_t mincount,
                    const std::vector<int32_t>& rows);

}  // namespace cb
