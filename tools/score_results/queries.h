// The qualifying queries as the experiment's files give them, walked in step: the
// query list ("N:" movie lines, each followed by its "user,..." lines), results.txt
// (the same movie lines, one prediction line per query) and, when known, the answers
// ("user,star" lines in the same order).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace score {

struct Query {
  int64_t movie = 0;
  std::string_view user;        // the raw user id, as the query list writes it
  std::string_view prediction;  // as results.txt writes it
  double predicted = 0;
  int star = 0;                 // the true rating; 0 when unknown
};

struct QueryFiles {
  std::string list;     // qualifying.txt, or the answers file itself
  std::string results;  // results.txt
  std::string answers;  // the answers; empty when unknown
};

// Calls visit for every query in order and returns their number. Any disagreement
// between the files (a movie line, a user, a line count), a movie outside
// 1..max_movie or a line that is not of its form stops the program with the file,
// the line and why (exit status 2).
int64_t walk_queries(const QueryFiles& files, int32_t max_movie,
                     const std::function<void(const Query&)>& visit);

}  // namespace score
