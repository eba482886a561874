/*
 * Builds and parses the fixed raw-file names; parsing accepts only the exact 14-character form
 * with seven digits.
 */
#include "movie_file_name.h"

#include <cstdio>

namespace rl {

std::string raw_file_name(std::string_view folder, int movie_number) {
  char name[32];
  std::snprintf(name, sizeof name, "mv_%07d.txt", movie_number);
  return std::string(folder) + name;
}

int movie_of_file_name(std::string_view name) {
  // mv_0000042.txt gives 42; mv_42.txt fails the length test.
  if (name.size() != 14 || name.substr(0, 3) != "mv_" || name.substr(10) != ".txt") return 0;
  int m = 0;
  for (char c : name.substr(3, 7)) {
    if (c < '0' || c > '9') return 0;
    m = m * 10 + (c - '0');
  }
  return m;
}

}  // namespace rl
