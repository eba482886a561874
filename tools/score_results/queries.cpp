/*
 * Walks a query list line by line in step with a results file and, when given, a separate answers
 * file, and hands each checked Query to visit. Each File owns its text and a Lines cursor over it.
 * walk_queries advances the cursors together and, once the list ends, requires the other files to
 * hold only empty lines. Any disagreement ends the program through bad_line or rl::fail_input.
 */
#include "queries.h"

#include <cmath>
#include <cstdlib>

#include "fail.h"
#include "text_lines.h"

namespace score {

namespace {

// One of the files of the walk, with its name for the messages.
struct File {
  // lines is declared after text, so it is built from, and views, this object's own text; with
  // keep false both are empty.
  File(const std::string& p, bool keep) : path(p), text(keep ? read_text_file(p) : std::string()), lines(text) {}
  std::string path;
  std::string text;
  Lines lines;
  std::string_view line;
};

// "user,star" with a star 1..5: the star, else 0.
int star_of(std::string_view line, std::string_view& user) {
  // For "6,3" the user is "6" and the star 3; on any failure it returns 0 and leaves user
  // untouched.
  std::size_t comma = line.find(',');
  int64_t star;
  if (comma == std::string_view::npos || !whole_number(line.substr(comma + 1), star) || star < 1 || star > 5)
    return 0;
  user = line.substr(0, comma);
  return static_cast<int>(star);
}

double prediction_of(File& r) {
  // The line is copied so strtod gets a terminating null; the end check rejects trailing text such
  // as "3.7x", and isfinite rejects inf and nan.
  std::string text(r.line);
  char* end = nullptr;
  double p = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(p)) bad_line(r.path, r.lines.number, r.line, "not a number");
  return p;
}

// The answers line beside a query of a separate list: the same user, a star 1..5.
int answer_for(File& a, const File& list, std::string_view user) {
  std::string_view answered;
  int star = star_of(a.line, answered);
  if (star == 0) bad_line(a.path, a.lines.number, a.line, "expected user,star with a star 1..5");
  if (answered != user)
    bad_line(a.path, a.lines.number, a.line, "expected the user " + std::string(user) + " of " + list.path +
                                                 " line " + std::to_string(list.lines.number));
  return star;
}

void no_more_lines(File& f, const File& list) {
  // Trailing empty lines are allowed; the first non-empty one stops the program.
  while (f.lines.next(f.line))
    if (!f.line.empty()) bad_line(f.path, f.lines.number, f.line, "more lines than " + list.path + " has");
}

}  // namespace

int64_t walk_queries(const QueryFiles& files, int32_t max_movie,
                     const std::function<void(const Query&)>& visit) {
  const bool list_is_answers = files.list == files.answers;
  const bool separate_answers = !files.answers.empty() && !list_is_answers;
  // The answers file is read only when it differs from the list; otherwise a stays empty and is
  // never advanced.
  File list(files.list, true), r(files.results, true), a(files.answers, separate_answers);
  Query q;
  // -1 means no movie yet, so a user line before the first header fails.
  q.movie = -1;
  int64_t queries = 0;
  while (list.lines.next_filled(list.line)) {
    const int64_t m = movie_header(list.line);
    const bool is_header = m >= 0;
    if (!is_header && q.movie < 0) bad_line(list.path, list.lines.number, list.line, "a query before any movie line");
    if (is_header && (m < 1 || m > max_movie))
      bad_line(list.path, list.lines.number, list.line, "movie outside 1.." + std::to_string(max_movie));
    // Results advance with next, not next_filled, so an empty results line is paired with this
    // list line and then rejected.
    if (!r.lines.next(r.line))
      rl::fail_input(r.path + ": ends at line " + std::to_string(r.lines.number) + " where " + list.path +
                     " goes on at line " + std::to_string(list.lines.number));
    if (separate_answers && !a.lines.next_filled(a.line))
      rl::fail_input(a.path + ": ends where " + list.path + " goes on at line " + std::to_string(list.lines.number));
    if (is_header) {
      if (movie_header(r.line) != m)
        bad_line(r.path, r.lines.number, r.line, "expected the movie line " + std::string(list.line));
      if (separate_answers && movie_header(a.line) != m)
        bad_line(a.path, a.lines.number, a.line, "expected the movie line " + std::string(list.line));
      q.movie = m;
      continue;
    }
    int64_t id;
    if (list_is_answers) {
      q.star = star_of(list.line, q.user);
      if (q.star == 0) bad_line(list.path, list.lines.number, list.line, "expected user,star with a star 1..5");
    } else {
      // Without a comma, find gives npos and the whole line becomes the user.
      q.user = list.line.substr(0, list.line.find(','));
      if (!whole_number(q.user, id)) bad_line(list.path, list.lines.number, list.line, "expected a user id");
      q.star = separate_answers ? answer_for(a, list, q.user) : 0;
    }
    if (movie_header(r.line) >= 0) bad_line(r.path, r.lines.number, r.line, "expected a prediction");
    // user and prediction view the files' texts, which live only until walk_queries returns.
    q.prediction = r.line;
    q.predicted = prediction_of(r);
    visit(q);
    ++queries;
  }
  no_more_lines(r, list);
  if (separate_answers) no_more_lines(a, list);
  return queries;
}

}  // namespace score
