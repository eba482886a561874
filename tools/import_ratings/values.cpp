/*
 * Reads the fields of a ratings line into whole numbers (ids, decimals in millionths, Unix times
 * or day numbers) and maps a rating in millionths to a rounded whole star.
 */
#include "values.h"

#include "fields.h"

bool parse_integer(std::string_view f, int64_t& v) {
  bool negative = !f.empty() && f[0] == '-';
  if (!f.empty() && (f[0] == '-' || f[0] == '+')) f.remove_prefix(1);
  if (!rl::parse_digits(f, v)) return false;
  if (negative) v = -v;
  return true;
}

// "-3.25" gives 3 and 250000, so -3250000; the weight reaches 0 past the sixth digit.
bool parse_millionths(std::string_view f, int64_t& v) {
  bool negative = !f.empty() && f[0] == '-';
  if (!f.empty() && (f[0] == '-' || f[0] == '+')) f.remove_prefix(1);
  std::size_t dot = f.find('.');
  std::string_view whole = f.substr(0, dot);
  std::string_view frac = dot == std::string_view::npos ? std::string_view() : f.substr(dot + 1);
  if ((whole.empty() && frac.empty()) || whole.size() > 12) return false;
  int64_t w = 0, millionths = 0;
  if (!whole.empty() && !rl::parse_digits(whole, w)) return false;
  int64_t weight = 100000;  // of the next digit after the point; 0 past the sixth
  for (char c : frac) {
    if (c < '0' || c > '9') return false;
    millionths += (c - '0') * weight;
    weight /= 10;
  }
  v = w * 1000000 + millionths;
  if (negative) v = -v;
  return true;
}

// Unmapped, 4500000 rounds to 5. Mapped on 1..10 (low 1000000, high 10000000), 5500000 gives x
// 18000000, (36000000 + 9000000) / 18000000 = 2, star 3; __int128 keeps the products in range.
int whole_star(int64_t value, const Scale& s, bool& exact) {
  if (!s.mapped) {
    exact = value % 1000000 == 0;
    return static_cast<int>((value + 500000) / 1000000);
  }
  // 1 + floor(4 (v - low) / (high - low) + 1/2), in whole numbers.
  __int128 span = static_cast<__int128>(s.high) - s.low;
  __int128 x = 4 * (static_cast<__int128>(value) - s.low);
  exact = x % span == 0;
  return 1 + static_cast<int>((2 * x + span) / (2 * span));
}

// A date is tried first.
bool parse_time(std::string_view f, int64_t& value, bool& is_date) {
  int32_t day = 0;
  if (rl::parse_date(f, day)) {
    value = day;
    is_date = true;
    return true;
  }
  is_date = false;
  return parse_integer(f, value);
}
