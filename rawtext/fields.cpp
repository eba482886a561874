/*
 * Strict parsers: parse_digits builds a non-negative decimal, and parse_date checks the fixed
 * YYYY-MM-DD shape before passing the three numbers to lookup_day_number.
 */
#include "fields.h"

#include "day_number.h"

namespace rl {

bool parse_digits(std::string_view field, int64_t& value) {
  // At most eighteen digits keeps the value below 10^18, so the int64 sum cannot overflow.
  if (field.empty() || field.size() > 18) return false;
  int64_t v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return true;
}

bool parse_date(std::string_view f, int32_t& day) {
  if (f.size() != 10 || f[4] != '-' || f[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (f[i] < '0' || f[i] > '9') return false;
  auto number = [&](int at, int width) {
    int32_t v = 0;
    for (int i = at; i < at + width; ++i) v = v * 10 + (f[i] - '0');
    return v;
  };
  return lookup_day_number(number(0, 4), number(5, 2), number(8, 2), day);
}

}  // namespace rl
