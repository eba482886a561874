/*
 * Reads probe.txt, qualifying.txt and movie_titles.txt into the prepared probe list, qualifying
 * queries and movie names, stopping the run with a file-and-line message at the first bad line.
 * Each rating list is first handed to LookupsAhead, which resolves its pairs on the workers. The
 * line-by-line pass then checks every line in order and asks for the i-th lookup, where i is the
 * number of users kept so far. Both lists end up as groups per movie: an array of end offsets
 * starting at 0, plus a movie array closed by 0.
 */
#include "read_lists.h"

#include <algorithm>
#include <vector>

#include "bad_line.h"
#include "dataset.h"
#include "escape.h"
#include "fail.h"
#include "fields.h"
#include "line_cursor.h"
#include "lookups_ahead.h"
#include "whole_file.h"

namespace {

const char* const list_writers = "make_dataset, import_ratings or the dataset's own download";

std::string read_list(const std::string& file) {
  std::string text;
  if (!rl::read_whole_file(file, text))
    rl::fail_input(file + ": cannot be read; it is written by " + list_writers);
  return text;
}

// "N:" with N in 1..17770; 0 when the line is no movie line.
int32_t movie_line(const std::string& file, const rl::LineCursor& c, std::string_view l) {
  if (l.empty() || l.back() != ':') return 0;
  int64_t m = 0;
  if (!rl::parse_digits(l.substr(0, l.size() - 1), m))
    rl::fail_line(file, "movie line", c.line, rl::quoted(l), "\"N:\"");
  if (m < 1 || m > rl::full_movies) rl::fail_line(file, "movie id", c.line, std::to_string(m), "1..17770");
  return static_cast<int32_t>(m);
}

int32_t user_field(const std::string& file, const rl::LineCursor& c, std::string_view field,
                   std::string_view line, const char* layout) {
  int64_t raw = 0;
  if (!rl::parse_digits(field, raw)) rl::fail_line(file, "line", c.line, rl::quoted(line), layout);
  if (raw < 1 || raw > rl::max_raw_user)
    rl::fail_line(file, "user id", c.line, std::to_string(raw), "1..2649429");
  return static_cast<int32_t>(raw);
}

std::string pair_text(int32_t raw, int32_t movie) {
  return "user " + std::to_string(raw) + " of movie " + std::to_string(movie);
}

// A list gathered entry by entry, as a table indexed from `lo`.
template <class T>
void fill_table(rl::Array<T>& table, int64_t lo, const std::vector<T>& values) {
  table.dim(lo, lo + static_cast<int64_t>(values.size()) - 1);
  std::copy(values.begin(), values.end(), table.data());
}

}  // namespace

// Example: movie 5 with two users, then movie 9 with one, gives PEND {0,2,3}, PMOVIE {5,9,0} and
// PROBE_MOVIES 2. Group k's users sit at PUSER positions PEND[k-1]+1..PEND[k].
void read_probe(const std::string& raw_dir, const UserTables& u, rl::ProbeList& p) {
  const std::string file = raw_dir + "/probe.txt";
  std::string text = read_list(file);
  const LookupsAhead ahead(text, u);
  rl::LineCursor c(text);
  std::string_view l;
  int32_t movie = 0;
  std::vector<int32_t> PEND{0}, PMOVIE, PUSER;
  std::vector<uint8_t> PSTARS;
  std::size_t group_start = 0;
  // A movie line with no user lines under it adds no group. A movie that appears again later opens
  // a second group.
  auto close_group = [&]() {
    if (movie != 0 && PUSER.size() > group_start) {
      PMOVIE.push_back(movie);
      PEND.push_back(static_cast<int32_t>(PUSER.size()));
    }
  };
  while (c.next(l)) {
    if (int32_t m = movie_line(file, c, l)) {
      close_group();
      movie = m;
      group_start = PUSER.size();
      continue;
    }
    if (movie == 0) rl::fail_line(file, "line", c.line, rl::quoted(l), "a movie line \"N:\" first");
    int32_t raw = user_field(file, c, l, l, "a user id or \"N:\"");
    // PUSER.size() equals this line's index among the collected pairs, because every earlier user
    // line was either kept or stopped the run.
    const Lookup found = ahead.find(PUSER.size(), raw, movie);
    // A probe pair must be a training rating; its star comes from the training set, since
    // probe.txt holds none.
    if (found.at == 0)
      rl::fail_line(file, "probe rating", c.line, pair_text(raw, movie), "a rating of the training set");
    PUSER.push_back(raw);
    PSTARS.push_back(found.star);
  }
  close_group();
  // The closing 0 is a sentinel, which PROBE_MOVIES leaves out.
  PMOVIE.push_back(0);
  p.PROBE_MOVIES = static_cast<int32_t>(PMOVIE.size()) - 1;
  p.PROBE_COUNT = static_cast<int32_t>(PUSER.size());
  fill_table(p.PEND, 0, PEND);
  fill_table(p.PMOVIE, 1, PMOVIE);
  fill_table(p.PUSER, 1, PUSER);
  fill_table(p.PSTARS, 1, PSTARS);
}

void read_qualifying(const std::string& raw_dir, const UserTables& u, Queries& q) {
  const std::string file = raw_dir + "/qualifying.txt";
  std::string text = read_list(file);
  // q.text rewrites every kept line with rl::qualifying_line_end; the extra eighth gives room for
  // the rewritten line ends.
  q.text.reserve(text.size() + text.size() / 8);
  const LookupsAhead ahead(text, u);
  rl::LineCursor c(text);
  std::string_view l, pending;
  int32_t movie = 0;
  bool open = false;  // whether the current movie's line is written
  std::vector<int32_t> QEND, QMOVIE, QUSER;
  while (c.next(l)) {
    if (int32_t m = movie_line(file, c, l)) {
      movie = m;
      // The movie line is held in pending and written only when a query follows, so a movie
      // without queries leaves neither a group nor text.
      pending = l;
      open = false;
      continue;
    }
    if (movie == 0) rl::fail_line(file, "line", c.line, rl::quoted(l), "a movie line \"N:\" first");
    std::size_t comma = l.find(',');
    int32_t day = 0;
    // The date is checked first, so a line without a comma is reported as a whole line.
    if (comma == std::string_view::npos || !rl::parse_date(l.substr(comma + 1), day))
      rl::fail_line(file, "line", c.line, rl::quoted(l), "user,YYYY-MM-DD");
    int32_t raw = user_field(file, c, l.substr(0, comma), l, "user,YYYY-MM-DD");
    const Lookup found = ahead.find(QUSER.size(), raw, movie);
    // The user must have training ratings but must not have rated this movie.
    if (found.short_user == 0)
      rl::fail_line(file, "user id", c.line, std::to_string(raw), "a user of the training set");
    if (found.at != 0)
      rl::fail_line(file, "qualifying query", c.line, pair_text(raw, movie),
                    "a pair outside the training set");
    if (!open) {
      QEND.push_back(static_cast<int32_t>(QUSER.size()));
      QMOVIE.push_back(movie);
      q.text.append(pending).append(rl::qualifying_line_end);
      open = true;
    }
    QUSER.push_back(raw);
    q.text.append(l).append(rl::qualifying_line_end);
  }
  // QEND gets one start per group plus this final total. For example, movie 3 with two queries
  // gives QEND {0,2} and QMOVIE {3,0}.
  QEND.push_back(static_cast<int32_t>(QUSER.size()));
  QMOVIE.push_back(0);
  fill_table(q.list.QEND, 0, QEND);
  fill_table(q.list.QMOVIE, 1, QMOVIE);
  fill_table(q.list.QUSER, 1, QUSER);
}

// A line is id,year,title, with the title being everything after the second comma, so titles may
// hold commas. A year of NULL leaves 0, and movies the file never names keep an empty MNAME.
void read_titles(const std::string& raw_dir, rl::MovieNames& n) {
  const std::string file = raw_dir + "/movie_titles.txt";
  std::string text = read_list(file);
  n.MNAME.assign(rl::full_movies + 1, std::string());
  n.MWORD.dim(1, rl::full_movies);
  std::vector<bool> seen(rl::full_movies + 1, false);
  rl::LineCursor c(text);
  std::string_view l;
  while (c.next(l)) {
    std::size_t c1 = l.find(',');
    // When there is no first comma, c2 stays npos too, so one test below covers both missing
    // commas.
    std::size_t c2 = c1 == std::string_view::npos ? c1 : l.find(',', c1 + 1);
    int64_t id = 0, year = 0;
    if (c2 == std::string_view::npos || !rl::parse_digits(l.substr(0, c1), id))
      rl::fail_line(file, "line", c.line, rl::quoted(l), "id,year,title");
    std::string_view y = l.substr(c1 + 1, c2 - c1 - 1);
    if (y != "NULL" && !rl::parse_digits(y, year))
      rl::fail_line(file, "year", c.line, rl::quoted(y), "a number or NULL");
    // The id range is checked before seen[id] indexes the vector, and the year must fit MWORD's 16
    // bits.
    if (id < 1 || id > rl::full_movies) rl::fail_line(file, "movie id", c.line, std::to_string(id), "1..17770");
    if (year > 65535) rl::fail_line(file, "year", c.line, std::to_string(year), "0..65535");
    if (seen[id]) rl::fail_line(file, "movie id", c.line, std::to_string(id), "each movie once");
    std::string_view title = l.substr(c2 + 1);
    if (title.size() > 65535)
      rl::fail_line(file, "title", c.line, rl::quoted(title), "at most 65535 bytes");
    seen[id] = true;
    n.MNAME[id] = std::string(title);
    n.MWORD(id) = static_cast<uint16_t>(year);
  }
}
