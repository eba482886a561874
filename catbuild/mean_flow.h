// Mean-based category statistics: the main flow of catbuild_1 and catbuild_2.
#pragma once

#include "builder.h"

namespace cb {

// MOVBIN, MOVSPREAD, UBIN and USERSCORE of every category from MEMBERS
// (NCAT x NSLOT as set in the model).
void category_statistics_all(const Config& cfg, const RatingLists& lists, Model& model);

// The whole flow: the member file, the statistics, weightsb.dat, "Done!".
void run_mean_flow(Builder& b);

}  // namespace cb
