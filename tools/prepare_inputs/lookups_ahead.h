// The training lookups of a list file (probe.txt, qualifying.txt), made ahead on the
// workers. The plain pass over the list still reads and checks every line in order and
// takes each lookup from here only when it asks for the same pair, so what a run
// reports never depends on this.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "user_tables.h"

// What the training set holds for a pair: the user's short index (0 for a raw id without
// ratings) and the position of the user's rating of the movie in UMOVIE with its star
// (0 and 0 when there is none).
struct Lookup {
  int32_t short_user = 0;
  int32_t at = 0;  // positions fit UMOVIE's int32 count
  uint8_t star = 0;
};

class LookupsAhead {
public:
  // The pairs of the lines under movie lines ("USER" or "USER,..."), up to the first
  // line that is neither.
  LookupsAhead(std::string_view text, const UserTables& u);

  // The pair of the pass's i-th lookup (0-based).
  Lookup find(std::size_t i, int32_t raw, int32_t movie) const;

private:
  struct Pair {
    int32_t raw, movie;
  };
  const UserTables& u_;
  std::vector<Pair> pairs_;
  std::vector<Lookup> found_;
};
