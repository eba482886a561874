// Movies and users beyond what the tables hold, and the numbers of those kept.
#include <algorithm>

#include "bad_line.h"
#include "fail.h"
#include "import.h"
#include "dataset.h"

namespace {

struct Counted {
  int64_t id;
  int64_t ratings;
};

// The distinct ids with their numbers of ratings, ascending by id.
std::vector<Counted> count_ids(const std::vector<Rating>& ratings, int64_t Rating::*id) {
  std::vector<int64_t> ids;
  ids.reserve(ratings.size());
  for (const Rating& r : ratings) ids.push_back(r.*id);
  std::sort(ids.begin(), ids.end());
  std::vector<Counted> out;
  for (int64_t x : ids) {
    if (out.empty() || out.back().id != x) out.push_back({x, 0});
    ++out.back().ratings;
  }
  return out;
}

bool has_id(const std::vector<Counted>& sorted, int64_t id) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), id,
                             [](const Counted& a, int64_t b) { return a.id < b; });
  return it != sorted.end() && it->id == id;
}

// With more than `room` distinct ids: under --strict the run stops naming the id that
// comes after the first `room` (ascending) and its first line; otherwise the `room` ids
// with the most ratings are kept (ties to the lower id), the others' ratings dropped,
// and one stderr line says so. `ids` (ascending, with their counts) becomes the ids
// kept; true when ratings were dropped.
bool keep_most_rated(const Options& o, Import& im, int64_t Rating::*id, std::vector<Counted>& ids,
                     int64_t room, const std::string& field, const char* what) {
  const int64_t n = static_cast<int64_t>(ids.size());
  if (n <= room) return false;
  if (o.strict) {
    int64_t refused = ids[static_cast<std::size_t>(room)].id;
    uint32_t line = 0;
    for (const Rating& r : im.ratings)
      if (r.*id == refused && (line == 0 || r.line < line)) line = r.line;
    rl::fail_line(o.ratings_file, field, line, std::to_string(refused),
                  "at most " + std::to_string(room) + " distinct " + what);
  }
  std::stable_sort(ids.begin(), ids.end(),
                   [](const Counted& a, const Counted& b) { return a.ratings > b.ratings; });
  ids.resize(static_cast<std::size_t>(room));
  std::sort(ids.begin(), ids.end(), [](const Counted& a, const Counted& b) { return a.id < b.id; });
  const std::size_t before = im.ratings.size();
  im.ratings.erase(std::remove_if(im.ratings.begin(), im.ratings.end(),
                                  [&](const Rating& r) { return !has_id(ids, r.*id); }),
                   im.ratings.end());
  rl::warn(o.ratings_file + ": " + std::to_string(n) + " distinct " + what + "; kept the " +
           std::to_string(room) + " with the most ratings (ties to the lower id), dropped " +
           std::to_string(n - room) + " and their " + std::to_string(before - im.ratings.size()) +
           " ratings (--strict refuses instead)");
  return true;
}

int64_t rank(const std::vector<Counted>& ids, int64_t id) {
  return std::lower_bound(ids.begin(), ids.end(), id,
                          [](const Counted& a, int64_t b) { return a.id < b; }) -
         ids.begin() + 1;
}

}  // namespace

// Movies are chosen first, on all ratings; users then, on the ratings of the movies
// kept. Movies 1..M by ascending original id (a movie whose ratings all went with
// dropped users goes too); users keep their id when every id lies in 1..2649429,
// otherwise all are numbered 1..U by ascending id.
void select_and_number(const Options& o, Import& im) {
  std::vector<Counted> movies = count_ids(im.ratings, &Rating::movie);
  keep_most_rated(o, im, &Rating::movie, movies, rl::full_movies, im.names.item, "movies");
  std::vector<Counted> users = count_ids(im.ratings, &Rating::user);
  if (keep_most_rated(o, im, &Rating::user, users, rl::full_users, im.names.user, "users"))
    movies = count_ids(im.ratings, &Rating::movie);
  bool keep = users.empty() || (users.front().id >= 1 && users.back().id <= rl::max_raw_user);
  im.movie_ids.assign(1, 0);
  for (const Counted& x : movies) im.movie_ids.push_back(x.id);
  for (Rating& r : im.ratings) {
    r.movie = rank(movies, r.movie);
    if (!keep) r.user = rank(users, r.user);
  }
}
