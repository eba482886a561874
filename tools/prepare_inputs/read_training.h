// The training ratings of a raw folder, in movie-major order: movies 1..17770 ascending,
// each in the line order of its file.
#pragma once

#include <cstdint>
#include <string>

#include "array.h"

struct TrainingRatings {
  int32_t NRATINGS = 0;
  int32_t NUSERS = 0;          // users with a rating, numbered by rank of the raw id
  rl::Array<int32_t> MEND;     // [0..17770] ratings of movies 1..m
  rl::Array<int32_t> USERIDS;  // [1..R] short user index
  rl::Array<uint8_t> SCORES;   // [1..R] star value
};

// Reads RAW_DIR/training_set/ whole; a bad line or a 480190th distinct user stops the
// run (exit 2) as it stops pack_training. SHORTID [1..2649429] gets the short index of
// each raw id (0 for an id without ratings).
void read_training(const std::string& raw_dir, TrainingRatings& t, rl::Array<int32_t>& SHORTID);

// RAW_DIR/training_set/mv_NNNNNNN.txt of the movie.
std::string training_file(const std::string& raw_dir, int movie);
