// The training ratings regrouped by user: a counting sort of the movie-major table that
// keeps each user's ratings in movie order.
#pragma once

#include "files/prepared_inputs.h"
#include "read_training.h"

// UEND, UMOVIE and USTARS of d from t, whose USERIDS hold short indices 1..d.NUSERS. A
// user's ratings keep the order of the movie-major table, so a movie rated twice gives
// two equal neighbours.
void group_by_user(const TrainingRatings& t, rl::UserData& d);
