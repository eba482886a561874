/*
 * Reads whole files, splits them into numbered lines, and parses the decimal ids and "N:" movie
 * lines they hold; bad input ends the program through rl::fail_input.
 */
#include "text_lines.h"

#include <cstdio>

#include "fail.h"

namespace score {

std::string read_text_file(const std::string& path) {
  // Binary mode keeps CR bytes, which Lines::next strips.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) rl::fail_input(path + ": cannot be read");
  std::string text;
  char buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

bool Lines::next(std::string_view& line) {
  if (pos >= text.size()) return false;
  std::size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  line = text.substr(pos, end - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // For "a\n" pos becomes 2, the size, so a final newline yields no extra empty line.
  pos = end + 1;
  ++number;
  return true;
}

bool Lines::next_filled(std::string_view& line) {
  while (next(line))
    if (!line.empty()) return true;
  return false;
}

bool whole_number(std::string_view s, int64_t& v) {
  // At most 18 digits stays below 10^18, so v cannot overflow; signs are rejected.
  if (s.empty() || s.size() > 18) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

int64_t movie_header(std::string_view line) {
  int64_t v;
  // At least one digit must precede the colon; "0:" gives 0, so callers check the range.
  if (line.size() < 2 || line.back() != ':') return -1;
  return whole_number(line.substr(0, line.size() - 1), v) ? v : -1;
}

void bad_line(const std::string& file, int64_t line, std::string_view text, const std::string& why) {
  rl::fail_input(file + ": line " + std::to_string(line) + ": " + std::string(text) + ": " + why);
}

std::string fixed4(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4Lf", v);
  return buf;
}

}  // namespace score
