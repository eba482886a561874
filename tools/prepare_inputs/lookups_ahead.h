// The training lookups of a list file (probe.txt, qualifying.txt), made ahead on the
// workers. The plain pass over the list still reads and checks every line in order and
// takes each lookup from here only when it asks for the same pair, so what a run
// reports never depends on this.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "user_tables.h"

class LookupsAhead {
public:
  // The pairs of the lines under movie lines ("USER" or "USER,..."), up to the first
  // line that is neither.
  LookupsAhead(std::string_view text, const UserTables& u);

  // find_rating(u, u.SHORTID(raw), movie) for the pass's i-th lookup (0-based).
  int64_t find(std::size_t i, int32_t raw, int32_t movie) const;

private:
  struct Pair {
    int32_t raw, movie;
  };
  const UserTables& u_;
  std::vector<Pair> pairs_;
  std::vector<int32_t> found_;  // positions in UMOVIE fit its int32 count
};
