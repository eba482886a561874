// The user side of the training set: short user indices, the ratings grouped by user
// and the statistics.
#pragma once

#include <cstdint>
#include <string>

#include "array.h"
#include "files/prepared_inputs.h"
#include "read_training.h"

struct UserTables {
  rl::Array<int32_t> SHORTID;  // [1..2649429] from read_training
  rl::UserData ratings;        // NUSERS, UEND, UMOVIE, USTARS
  rl::Statistics stats;        // USIZE [0..480189], USTAT [1..480189], MSTAT [1..17770]
};

// The ratings and statistics of u from t; u.SHORTID is already numbered. A user who
// rated a movie twice stops the run (exit 2).
void build_user_tables(const std::string& raw_dir, const TrainingRatings& t, UserTables& u);

// Position of the user's rating of the movie in UMOVIE, or 0 when the user has none.
int64_t find_rating(const UserTables& u, int32_t short_user, int32_t movie);
