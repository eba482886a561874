// Strict field readers for the list files and the import (the rating lines of the movie
// files have their own, more forgiving reading in raw_ratings.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace rl {

// Decimal digits only (at least one, at most 18); false otherwise.
bool parse_digits(std::string_view field, int64_t& value);

// "YYYY-MM-DD" naming a calendar date; its day number in `day`.
bool parse_date(std::string_view field, int32_t& day);

}  // namespace rl
