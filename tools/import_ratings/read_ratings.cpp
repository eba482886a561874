// Reading the ratings file: its separator and columns from the first line, then every
// line into a Rating, stars on the 1..5 scale and dates as day numbers.
#include <algorithm>
#include <cstdio>

#include "bad_line.h"
#include "columns.h"
#include "day_number.h"
#include "delimited.h"
#include "escape.h"
#include "fail.h"
#include "import.h"
#include "line_cursor.h"
#include "values.h"
#include "whole_file.h"

namespace {

// Past this a timestamp is taken for milliseconds: as seconds it would lie after the
// year 5000, as milliseconds it lies after March 1973.
constexpr int64_t milliseconds_from = 100000000000;

struct Reader {
  explicit Reader(const std::string& f) : file(f) {}
  const std::string& file;
  Separator sep;
  Columns cols;
  Scale scale;
  std::string layout;  // the expected line, for messages
  std::vector<std::string_view> fields;
  std::string scratch;
  int64_t rounded = 0;
  __int128 sum_before = 0;  // millionths
  int64_t sum_after = 0;
  uint32_t first_time_line = 0;  // the line that fixed the kind of timestamps
  bool dates = false;
};

Columns listed_columns(const std::string& list, const std::string& file) {
  Separator comma{",", false, true};
  std::vector<std::string_view> names;
  std::string scratch;
  split_fields(list, comma, names, scratch);
  return named_columns(names, file, "--columns");
}

// Separator and columns from the first line; true when that line is a header.
bool read_layout(const Options& o, std::string_view first, Reader& r) {
  r.sep.text = o.sep.empty() ? detect_separator(first) : o.sep;
  if (r.sep.text.empty())
    rl::fail_input(r.file + ": cannot tell the separator from line 1: " + rl::quoted(first) +
                   " (expected a comma, a tab, a semicolon or \"::\" between fields; or give --sep)");
  r.sep.quotes = r.sep.text == ",";
  if (!split_fields(first, r.sep, r.fields, r.scratch))
    rl::fail_line(r.file, "line", 1, rl::quoted(first), "quotes that close before the separator");
  bool header = !all_values(r.fields);
  if (!o.columns.empty()) {
    r.cols = listed_columns(o.columns, r.file);
  } else if (header) {
    r.cols = named_columns(r.fields, r.file, "the header");
  } else {
    r.cols.listed = "userId,movieId,rating,timestamp";
  }
  r.layout = std::to_string(r.cols.count) + " fields separated by \"" + separator_name(r.sep) +
             "\": " + r.cols.listed;
  return header;
}

int64_t read_id(Reader& r, int role, std::string_view line, uint32_t n) {
  int64_t v = 0;
  if (!parse_integer(r.fields[static_cast<std::size_t>(r.cols.field[role])], v))
    rl::fail_line(r.file, "line", n, rl::quoted(line), "whole numbers as ids, " + r.layout);
  return v;
}

uint8_t read_star(Reader& r, uint32_t n) {
  std::string_view f = r.fields[static_cast<std::size_t>(r.cols.field[role_rating])];
  const std::string& name = r.cols.names.rating;
  int64_t v = 0;
  if (!parse_millionths(f, v)) rl::fail_line(r.file, name, n, rl::quoted(f), "a decimal number");
  if (v < r.scale.low || v > r.scale.high) {
    if (r.scale.mapped)
      rl::fail_line(r.file, name, n, rl::quoted(f), "a rating within the --scale given");
    rl::fail_line(r.file, name, n, rl::quoted(f), "0.5..5 (for another scale give --scale LO:HI)");
  }
  bool exact = true;
  int star = whole_star(v, r.scale, exact);
  r.rounded += !exact;
  r.sum_before += v;
  r.sum_after += star;
  return static_cast<uint8_t>(star);
}

int64_t read_time(Reader& r, uint32_t n) {
  std::string_view f = r.fields[static_cast<std::size_t>(r.cols.field[role_time])];
  const std::string& name = r.cols.names.time;
  int64_t v = 0;
  bool date = false;
  if (!parse_time(f, v, date))
    rl::fail_line(r.file, name, n, rl::quoted(f), "Unix seconds or milliseconds, or a date YYYY-MM-DD");
  if (r.first_time_line == 0) {
    r.first_time_line = n;
    r.dates = date;
  } else if (date != r.dates) {
    rl::fail_line(r.file, name, n, rl::quoted(f),
                  std::string(r.dates ? "a date YYYY-MM-DD" : "a Unix time") + " as on line " +
                      std::to_string(r.first_time_line));
  }
  return v;
}

void read_line(Reader& r, std::string_view line, uint32_t n, Import& im) {
  if (!split_fields(line, r.sep, r.fields, r.scratch) || r.fields.size() != r.cols.count)
    rl::fail_line(r.file, "line", n, rl::quoted(line), r.layout);
  Rating x;
  x.line = n;
  x.user = read_id(r, role_user, line, n);
  x.movie = read_id(r, role_item, line, n);
  x.star = read_star(r, n);
  x.time = read_time(r, n);
  im.ratings.push_back(x);
}

int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-(a + 1)) / b) - 1; }

bool blank_line(std::string_view l) {
  return std::all_of(l.begin(), l.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Day numbers once the kind of timestamps is known; dates outside the years 1000..9999
// have no four-digit text.
void set_days(const Reader& r, Import& im) {
  static const int64_t first = rl::day_number(1000, 1, 1), last = rl::day_number(9999, 12, 31);
  int64_t latest = im.ratings.front().time;
  for (const Rating& x : im.ratings) latest = std::max(latest, x.time);
  const bool ms = !r.dates && latest >= milliseconds_from;
  for (Rating& x : im.ratings) {
    int64_t day = r.dates ? x.time : rl::day_of_unix_seconds(ms ? floor_div(x.time, 1000) : x.time);
    if (day < first || day > last)
      rl::fail_line(r.file, r.cols.names.time, x.line, std::to_string(x.time),
                    "a date in the years 1000..9999");
    x.day = static_cast<int32_t>(day);
  }
}

void report_rounding(const Reader& r, const Options& o, std::size_t n) {
  if (!r.scale.mapped && r.rounded == 0) return;
  long double before = static_cast<long double>(r.sum_before) / 1000000.0L / n;
  long double after = static_cast<long double>(r.sum_after) / n;
  char text[256];
  std::snprintf(text, sizeof text, "%lld of %zu ratings rounded half up to whole stars; mean %.4Lf before, %.4Lf after",
                static_cast<long long>(r.rounded), n, before, after);
  std::string scale;
  if (r.scale.mapped) {
    char range[96];
    std::snprintf(range, sizeof range, "ratings on the scale %.6Lg..%.6Lg mapped onto 1..5; ",
                  o.scale_low / 1000000.0L, o.scale_high / 1000000.0L);
    scale = range;
  }
  rl::warn(scale + text);
}

}  // namespace

void read_ratings(const Options& o, Import& im) {
  const std::string& file = o.ratings_file;
  std::string text;
  if (!rl::read_whole_file(file, text)) rl::fail_input(file + ": cannot be read");
  std::string_view body = text;
  if (body.substr(0, 3) == "\xef\xbb\xbf") body.remove_prefix(3);  // a byte-order mark
  rl::LineCursor c(body);
  std::string_view l;
  if (!c.next(l)) rl::fail_input(file + ": holds no ratings");
  Reader r{file};
  if (o.scale_given) r.scale = {o.scale_low, o.scale_high, true};
  bool header = read_layout(o, l, r);
  im.names = r.cols.names;
  im.ratings.reserve(static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n')) + 1);
  if (!header) read_line(r, l, 1, im);
  while (c.next(l)) {
    if (c.line > UINT32_MAX) rl::fail_input(file + ": more than 4294967295 lines");
    if (!blank_line(l)) read_line(r, l, static_cast<uint32_t>(c.line), im);
  }
  if (im.ratings.empty()) rl::fail_input(file + ": holds no ratings");
  set_days(r, im);
  report_rounding(r, o, im.ratings.size());
}
