// movie_titles.txt: from the movies file (movieId,title,genres; the title may be quoted),
// or placeholders. A trailing "(YYYY)" of a title gives the year and leaves the title.
#include <algorithm>

#include "bad_line.h"
#include "delimited.h"
#include "escape.h"
#include "fail.h"
#include "import.h"
#include "line_cursor.h"
#include "values.h"
#include "whole_file.h"

namespace {

void trim_right(std::string& s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

// "Title (1999)" gives "Title" and "1999"; other titles keep their text and "NULL".
void take_year(std::string& title, std::string& year) {
  trim_right(title);
  year = "NULL";
  std::size_t n = title.size();
  // Needs "(", four digits and ")" at the very end: "Heat (1995)" gives "Heat" and "1995", while
  // "Heat (95)" keeps its text and NULL.
  if (n >= 6 && title[n - 6] == '(' && title[n - 1] == ')' &&
      std::all_of(title.begin() + static_cast<long>(n) - 5, title.end() - 1,
                  [](char ch) { return ch >= '0' && ch <= '9'; })) {
    year = title.substr(n - 5, 4);
    title.resize(n - 6);
    trim_right(title);
  }
}

}  // namespace

void placeholder_titles(Import& im) {
  // Entry 0 of movie_ids is unused, so M is its size minus one and title and year are indexed
  // 1..M.
  const std::size_t M = im.movie_ids.size() - 1;
  im.title.assign(M + 1, std::string());
  im.year.assign(M + 1, "NULL");
  for (std::size_t m = 1; m <= M; ++m) im.title[m] = "Movie " + std::to_string(im.movie_ids[m]);
}

void read_movie_titles(const std::string& file, Import& im) {
  std::string text;
  if (!rl::read_whole_file(file, text)) rl::fail_input(file + ": cannot be read");
  // One flag per movie number, so a second line for the same rated movie is refused.
  std::vector<bool> seen(im.movie_ids.size(), false);
  rl::LineCursor c(text);
  std::string_view l;
  if (!c.next(l)) rl::fail_input(file + ": no header line");
  // Comma, quotes allowed, no trimming; splitting stops after two fields, so commas among the
  // genres are never split.
  const Separator comma{",", true, false};
  std::vector<std::string_view> fields;
  std::string scratch;
  while (c.next(l)) {
    int64_t id = 0;
    if (!split_fields(l, comma, fields, scratch, 2) || !parse_integer(fields[0], id))
      rl::fail_line(file, "line", c.line, rl::quoted(l), "movieId,title,genres");
    // The binary search relies on movie_ids[1..M] being in ascending order; an id not found there
    // is skipped.
    auto it = std::lower_bound(im.movie_ids.begin() + 1, im.movie_ids.end(), id);
    if (it == im.movie_ids.end() || *it != id) continue;  // a movie nobody rated
    std::size_t m = static_cast<std::size_t>(it - im.movie_ids.begin());
    if (seen[m]) rl::fail_line(file, "movieId", c.line, std::to_string(id), "each movie once");
    seen[m] = true;
    // A line holding only an id gets an empty title.
    std::string title(fields.size() > 1 ? fields[1] : std::string_view()), year;
    take_year(title, year);
    // The length is checked after the year has been cut off.
    if (title.size() > 65535) rl::fail_line(file, "title", c.line, rl::quoted(title), "at most 65535 bytes");
    im.title[m] = title;
    im.year[m] = year;
  }
}
