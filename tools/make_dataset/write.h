// The text files of the dataset.
#pragma once

#include <cstdint>
#include <string>

#include "model.h"

namespace gen {

// FOLDER/training_set/mv_NNNNNNN.txt for every movie (the folder training_set/ must be
// there), while collecting the probe and qualifying lines; then probe.txt,
// qualifying.txt, qualifying_answers.txt and movie_titles.txt. Returns the number of
// probe ratings.
uint64_t write_dataset(const Model& md, const std::string& folder);

}  // namespace gen
