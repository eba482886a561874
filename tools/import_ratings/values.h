// The values of a ratings line: ids, ratings on a scale, timestamps.
#pragma once

#include <cstdint>
#include <string_view>

// An integer with an optional sign, at most 18 digits.
bool parse_integer(std::string_view f, int64_t& v);

// A decimal number in millionths: an optional sign, at most 12 digits, an optional point
// and digits after it (those past the sixth are dropped); at least one digit.
bool parse_millionths(std::string_view f, int64_t& v);

// The rating scale, in millionths: low..high maps linearly onto 1..5.
struct Scale {
  int64_t low = 500000, high = 5000000;
  bool mapped = false;  // false: the ratings are stars already (0.5..5, rounded half up)
};

// The whole star of a rating within the scale, rounded half up; `exact` tells whether
// no rounding was needed.
int whole_star(int64_t value, const Scale& s, bool& exact);

// A timestamp: Unix time (an integer, `is_date` false) or a date YYYY-MM-DD (its day
// number, `is_date` true). False when the field is neither.
bool parse_time(std::string_view f, int64_t& value, bool& is_date);
