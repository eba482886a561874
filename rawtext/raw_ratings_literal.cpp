// The literal route: the fields exactly as the rating-line reading defines them.
#include <algorithm>

#include "convert.h"
#include "day_number.h"
#include "escaped.h"
#include "raw_ratings.h"

namespace rl {

namespace {

// Only spaces are trimmed. Tabs and a CR stay part of the field.
std::string_view trim(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Builds one message from the field name, the 1-based line, the quoted value and what was
// expected.
std::string describe(std::string_view field, int64_t line, std::string_view value,
                     std::string_view expected) {
  return std::string(field) + " at line " + std::to_string(line) + ": " + quoted(value) +
         " (expected " + std::string(expected) + ")";
}

void stop(MovieRatings& out, std::string_view field, int64_t line, std::string_view value,
          std::string_view expected) {
  // Callers return right after stop, so the records before the bad line stay in `out`.
  out.bad = true;
  out.bad_text = describe(field, line, value, expected);
}

// Year at characters 1..4, month from character 6, day from character 9, each read with
// text_to_number; false when the field is no calendar date in that shape.
bool read_date(std::string_view date, int32_t& number) {
  // The shape is checked first, so the three substr calls below never start past the end of the
  // text.
  bool shape = date.size() == 10 && date[4] == '-' && date[7] == '-';
  for (int k : {0, 1, 2, 3, 5, 6, 8, 9}) shape = shape && digit(date[k]);
  if (!shape) return false;
  int32_t year = round_to_int(text_to_number(date.substr(0, 4)));
  int32_t month = round_to_int(text_to_number(date.substr(5)));
  int32_t day = round_to_int(text_to_number(date.substr(8)));
  // Rejects values that fit the shape but not the calendar, such as month 13 or day 30 of
  // February.
  if (!is_calendar_date(year, month, day)) return false;
  number = day_number(year, month, day);
  return true;
}

}  // namespace

// Removes a CR only when LF follows it, so a lone CR is kept. For example, "a\r\nb\r" becomes
// "a\nb\r". The result is never longer than raw, so it is sized to raw.size() and then cut down to
// the bytes kept.
std::string input_mode_text(std::string_view raw) {
  std::string text(raw.size(), '\0');
  std::size_t o = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text[o++] = raw[i];
  }
  text.resize(o);
  return text;
}

// Finds each line through its first comma. A line without a comma is jumped over by the search, so
// it is never examined or reported. The line runs from the LF before that comma to the next LF.
// Parsing stops at the first bad line, or returns when no comma is left. When `lines` is given,
// each record's 1-based line number is appended to it.
void parse_ratings_literal(std::string_view t, MovieRatings& out, std::vector<int64_t>* lines) {
  constexpr auto npos = std::string_view::npos;
  std::size_t pos = 0;      // where the next search for a comma starts
  std::size_t counted = 0;  // LFs before this position are counted in `line`
  int64_t line = 1;
  for (;;) {
    std::size_t c1 = t.find(',', pos);
    if (c1 == npos) return;
    std::size_t start = t.rfind('\n', c1);
    start = start == npos ? 0 : start + 1;
    // Counts only the LFs between the last counted position and this line's start, so the line
    // numbers cost one pass over the text in total.
    line += std::count(t.begin() + static_cast<std::ptrdiff_t>(counted),
                       t.begin() + static_cast<std::ptrdiff_t>(start), '\n');
    counted = start;
    std::size_t end = t.find('\n', c1);
    if (end == npos) end = t.size();
    std::string_view whole = t.substr(start, end - start);

    // The line must have exactly two commas. Once that holds, c2 below is the line's second comma.
    if (std::count(whole.begin(), whole.end(), ',') != 2) {
      stop(out, "rating line", line, whole,
           "raw user id, star value and date separated by two commas");
      return;
    }
    std::size_t c2 = t.find(',', c1 + 1);

    std::string_view user_field = trim(t.substr(start, c1 - start));
    int32_t user = round_to_int(text_to_number(user_field));
    if (user < 1 || user > highest_raw_user_id) {
      stop(out, "raw user id", line, user_field, "1..2649429");
      return;
    }

    std::string_view star_field = trim(t.substr(c1 + 1, c2 - c1 - 1));
    int32_t star = round_to_int(text_to_number(star_field));
    if (star < 1 || star > 5) {
      stop(out, "star value", line, star_field, "1..5");
      return;
    }

    std::string_view date = t.substr(c2 + 1, end - c2 - 1);
    // A CR at the very end can remain after input_mode_text, because a final CR has no LF after
    // it.
    if (!date.empty() && date.back() == '\r') date.remove_suffix(1);
    date = trim(date);
    int32_t number = 0;
    if (!read_date(date, number)) {
      stop(out, "date", line, date, "a calendar date YYYY-MM-DD");
      return;
    }

    out.user.push_back(user);
    out.star.push_back(static_cast<uint8_t>(star));
    out.day.push_back(stored_day(number));
    if (lines) lines->push_back(line);
    // For the last line end == t.size(), so pos passes the end. find then returns npos and the
    // loop returns.
    pos = end + 1;
  }
}

// Parses the whole text again and maps the 0-based record index k to its line number. It returns 0
// when k is not below the number of records read before parsing stopped.
int64_t rating_line_number(std::string_view raw, std::size_t k) {
  MovieRatings again;
  std::vector<int64_t> lines;
  parse_ratings_literal(input_mode_text(raw), again, &lines);
  return k < lines.size() ? lines[k] : 0;
}

std::string too_many_users_text(int64_t line, int32_t user) {
  // The counts in this message are fixed text, not computed.
  return "raw user id at line " + std::to_string(line) + ": \"" + std::to_string(user) +
         "\" (a 480190th distinct user; the tables hold 480189)";
}

}  // namespace rl
