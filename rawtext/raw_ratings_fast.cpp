// The fast route: one scan of the raw bytes for files of well-formed lines only.
#include <algorithm>
#include <cstring>

#include "day_number.h"
#include "raw_ratings.h"

namespace rl {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Makes one forward pass over the raw bytes. A line with no comma is skipped. Any line that has a
// comma must be digits, comma, digits, comma, a ten-character YYYY-MM-DD date, then LF, CRLF or
// end of data; otherwise it returns false at once. By then `out` may already hold earlier lines,
// so the caller has to clear it.
bool parse_ratings_fast(std::string_view raw, MovieRatings& out) {
  const char* p = raw.data();
  const char* const end = p + raw.size();
  // The LF count plus one is an upper bound on the records, so the three reserves keep the
  // push_backs from reallocating.
  std::size_t lines = static_cast<std::size_t>(std::count(p, end, '\n')) + 1;
  out.user.reserve(lines);
  out.star.reserve(lines);
  out.day.reserve(lines);
  while (p < end) {
    const char* q = p;
    int32_t user = 0;
    int n = 0;
    while (q < end && digit(*q) && n < 9) user = user * 10 + (*q++ - '0'), ++n;
    // A line that does not begin with digits and a comma is skipped only when it has no comma at
    // all. A header such as "id,stars,date" starts with a letter but has commas, so the whole fast
    // route fails there.
    if (n == 0 || q == end || *q != ',') {
      // Only a line without any comma (the header, a blank line) is passed over here.
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const char* le = lf ? lf : end;
      if (std::memchr(p, ',', static_cast<std::size_t>(le - p))) return false;
      p = le + 1;
      continue;
    }
    ++q;
    int32_t star = 0;
    n = 0;
    while (q < end && digit(*q) && n < 9) star = star * 10 + (*q++ - '0'), ++n;
    if (n == 0 || q == end || *q != ',') return false;
    ++q;
    // At least ten bytes must remain before d[0]..d[9] are read.
    if (end - q < 10) return false;
    const char* d = q;
    if (!(digit(d[0]) && digit(d[1]) && digit(d[2]) && digit(d[3]) && d[4] == '-' &&
          digit(d[5]) && digit(d[6]) && d[7] == '-' && digit(d[8]) && digit(d[9])))
      return false;
    q += 10;
    // A CR is skipped only when LF follows it. A lone CR fails the check below.
    if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n') ++q;
    // q == end is allowed, so the last line needs no trailing LF.
    if (q < end && *q != '\n') return false;
    int32_t year = (d[0] - '0') * 1000 + (d[1] - '0') * 100 + (d[2] - '0') * 10 + (d[3] - '0');
    int32_t month = (d[5] - '0') * 10 + (d[6] - '0');
    int32_t day = (d[8] - '0') * 10 + (d[9] - '0');
    int32_t number;
    // The ranges are checked only after the shape passes. lookup_day_number can still reject a
    // well-shaped date it has no number for.
    if (user < 1 || user > highest_raw_user_id || star < 1 || star > 5 ||
        !lookup_day_number(year, month, day, number))
      return false;
    out.user.push_back(user);
    out.star.push_back(static_cast<uint8_t>(star));
    out.day.push_back(stored_day(number));
    p = q + 1;
  }
  return true;
}

// The second reset drops the records the fast pass pushed before it failed. The literal route then
// reads CRLF-normalised text and reports its first bad line through out.bad.
void parse_ratings(std::string_view raw, MovieRatings& out) {
  out = MovieRatings{};
  if (parse_ratings_fast(raw, out)) return;
  out = MovieRatings{};
  parse_ratings_literal(input_mode_text(raw), out);
}

}  // namespace rl
