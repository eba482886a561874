// Old home of the prepared-input readers, kept while the programs move to
// files/prepared_inputs.h; the dataset constants are in dataset.h.
#pragma once

#include "dataset.h"
#include "files/prepared_inputs.h"

namespace rl {

inline void read_shortids(const std::string& path, Array<int32_t>& SHORTID) {
  read_shortids(path, SHORTID, Need::used);
}
inline void read_statistics(const std::string& path, int32_t users, int32_t movies,
                            Statistics& s) {
  read_statistics(path, users, movies, s, Need::used);
}

}  // namespace rl
