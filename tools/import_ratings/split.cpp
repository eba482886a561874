// The held-out split. It depends on nothing but the ratings, so the same file always
// gives the same split: for each user with at least 5 ratings, the latest (by
// timestamp, then by the later line) becomes a qualifying query and the next latest a
// probe rating.
#include <algorithm>

#include "bad_line.h"
#include "import.h"

namespace {

bool later(const Rating& a, const Rating& b) { return a.time != b.time ? a.time > b.time : a.line > b.line; }

// The latest and next latest of ratings[b..e), e - b >= 2.
void mark_latest(std::vector<Rating>& ratings, std::size_t b, std::size_t e) {
  std::size_t first = b, second = b + 1;
  if (later(ratings[second], ratings[first])) std::swap(first, second);
  for (std::size_t i = b + 2; i < e; ++i) {
    if (later(ratings[i], ratings[first])) {
      second = first;
      first = i;
    } else if (later(ratings[i], ratings[second])) {
      second = i;
    }
  }
  ratings[first].part = part_qualifying;
  ratings[second].part = part_probe;
}

}  // namespace

void split_ratings(const Options& o, Import& im) {
  std::vector<Rating>& ratings = im.ratings;
  std::sort(ratings.begin(), ratings.end(), [](const Rating& a, const Rating& b) {
    if (a.user != b.user) return a.user < b.user;
    if (a.movie != b.movie) return a.movie < b.movie;
    return a.line < b.line;
  });
  for (std::size_t i = 1; i < ratings.size(); ++i)
    if (ratings[i].user == ratings[i - 1].user && ratings[i].movie == ratings[i - 1].movie)
      rl::fail_line(o.ratings_file, im.names.item, ratings[i].line,
                    std::to_string(im.movie_ids[static_cast<std::size_t>(ratings[i].movie)]),
                    "a movie the user has not rated on line " + std::to_string(ratings[i - 1].line));
  for (std::size_t b = 0; b < ratings.size();) {
    std::size_t e = b;
    while (e < ratings.size() && ratings[e].user == ratings[b].user) ++e;
    if (e - b >= 5) mark_latest(ratings, b, e);
    b = e;
  }
}
