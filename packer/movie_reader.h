// Reads and parses the raw movie files ahead of the packer's passes, on the worker
// threads of the parallel helper. Files are taken in movie order and their ratings are
// handed over in movie order, so everything that depends on order (the dense user ids
// above all) is decided by the caller exactly as if it read the files itself one after
// another.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parallel.h"
#include "raw_ratings.h"

namespace rl {

class MovieReader {
public:
  // Starts reading movies 0..count-1 (movie number = index + 1) from the folder, as the
  // folder is written in the dataset's form (it is mapped before use).
  MovieReader(std::string_view folder, int count);

  // Waits until movie index i is parsed and returns its ratings (the caller may empty
  // them once done).
  MovieRatings& ratings(int i);

  // The whole file of movie index i as it is on disk; empty when it cannot be read.
  std::string bytes(int i) const;

  // Waits for every movie and stops the workers.
  void finish();

private:
  void read(int i);
  void prefetch(int i) const;

  std::vector<std::string> paths_;    // mapped path of each movie file
  std::vector<MovieRatings> movies_;  // declared before ahead_, which writes into it
  WorkAhead ahead_;
};

}  // namespace rl
