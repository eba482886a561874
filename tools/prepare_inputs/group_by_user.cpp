// The counting sort by user, in two passes that each write where the caches hold the
// lines being filled (a direct pass would miss the cache on nearly every rating):
//   1. spread: every rating goes to the block of its group of 64 users, in movie-major
//      order, with the user's place in the group kept in the bits that the movie and the
//      star leave free;
//   2. order: each block is sorted by place, which puts every user's ratings in their
//      final slots, still in movie order.
// The movies are cut into contiguous parts, one a worker in the first pass; part p
// fills the slots of a group after those of parts 0..p-1, so the tables come out the
// same whatever the number of workers.
#include "group_by_user.h"

#include <algorithm>
#include <vector>

#include "dataset.h"
#include "parallel.h"

namespace {

constexpr int group_bits = 6;  // 1 spare bit in a movie, 5 in a star
constexpr int32_t group_size = 1 << group_bits;
constexpr int most_parts = 8;  // each holds a fill position for every group
static_assert(rl::full_movies < (1 << 15), "a movie leaves bit 15 free");

uint16_t movie_with_place(int32_t movie, int32_t place) {
  return static_cast<uint16_t>(movie | (place & 1) << 15);
}
uint8_t star_with_place(uint8_t star, int32_t place) {
  return static_cast<uint8_t>(star | (place >> 1) << 3);
}
int32_t place_of(uint16_t movie, uint8_t star) { return movie >> 15 | (star >> 3) << 1; }

// First movie of each part and, last, full_movies + 1: about as many ratings in each.
std::vector<int32_t> movie_parts(const TrainingRatings& t, int parts) {
  std::vector<int32_t> first{1};
  int32_t m = 1;
  for (int p = 1; p < parts; ++p) {
    const int64_t goal = static_cast<int64_t>(t.NRATINGS) * p / parts;
    while (m <= rl::full_movies && t.MEND(m - 1) < goal) ++m;
    first.push_back(m);
  }
  first.push_back(rl::full_movies + 1);
  return first;
}

// FILL(p, g): the 0-based slot where part p puts its first rating of group g; returns
// the first slot of each group and, last, the number of ratings.
std::vector<int32_t> count_groups(const TrainingRatings& t, const std::vector<int32_t>& first,
                                  rl::Array<int32_t>& FILL) {
  const int64_t parts = FILL.extent(0), groups = FILL.extent(1);
  rl::parallel_for(0, parts - 1, 1, [&](int64_t p, int64_t, int) {
    int32_t* count = &FILL(p, 0);
    const int32_t* user = t.USERIDS.data();
    for (int64_t k = t.MEND(first[p] - 1); k < t.MEND(first[p + 1] - 1); ++k)
      ++count[(user[k] - 1) >> group_bits];
  });
  std::vector<int32_t> group_first(static_cast<std::size_t>(groups) + 1);
  int32_t slot = 0;
  for (int64_t g = 0; g < groups; ++g) {
    group_first[g] = slot;
    for (int64_t p = 0; p < parts; ++p) {
      int32_t n = FILL(p, g);
      FILL(p, g) = slot;
      slot += n;
    }
  }
  group_first[groups] = slot;
  return group_first;
}

// Ratings on their way to a group's block wait in a line of 32 per group, so that a
// block's slots are written 32 at a time (a cache line of movies): the waiting lines
// (under 1 MB a part) stay in the cache, and the blocks' lines and pages are met 32
// times less often.
constexpr int waiting = 32;

struct Waiting {
  std::vector<uint32_t> rating;  // movie << 9 | place << 3 | star, `waiting` a group
  std::vector<uint8_t> count;    // a group
};

// Group g's waiting ratings to the next slots of its block.
void move_waiting(int32_t* fill, int64_t g, Waiting& w, uint16_t* movie, uint8_t* stars) {
  const uint32_t* rating = &w.rating[g * waiting];
  for (int i = 0; i < w.count[g]; ++i) {
    const int32_t slot = fill[g]++;
    const int32_t place = rating[i] >> 3 & (group_size - 1);
    movie[slot] = movie_with_place(static_cast<int32_t>(rating[i] >> 9), place);
    stars[slot] = star_with_place(static_cast<uint8_t>(rating[i] & 7), place);
  }
  w.count[g] = 0;
}

void spread(const TrainingRatings& t, const std::vector<int32_t>& first, rl::Array<int32_t>& FILL,
            rl::UserData& d) {
  const int64_t groups = FILL.extent(1);
  rl::parallel_for(0, FILL.extent(0) - 1, 1, [&](int64_t p, int64_t, int) {
    int32_t* fill = &FILL(p, 0);
    const int32_t* user = t.USERIDS.data();
    const uint8_t* score = t.SCORES.data();
    uint16_t* movie = d.UMOVIE.data();
    uint8_t* stars = d.USTARS.data();
    Waiting w{std::vector<uint32_t>(static_cast<std::size_t>(groups) * waiting),
              std::vector<uint8_t>(static_cast<std::size_t>(groups))};
    for (int32_t m = first[p]; m < first[p + 1]; ++m)
      for (int64_t k = t.MEND(m - 1); k < t.MEND(m); ++k) {
        const int32_t place = user[k] - 1;
        const int64_t g = place >> group_bits;
        w.rating[g * waiting + w.count[g]] =
            static_cast<uint32_t>(m) << 9 | (place & (group_size - 1)) << 3 | score[k];
        if (++w.count[g] == waiting) move_waiting(fill, g, w, movie, stars);
      }
    for (int64_t g = 0; g < groups; ++g) move_waiting(fill, g, w, movie, stars);
  });
}

struct Block {
  std::vector<uint16_t> movie;
  std::vector<uint8_t> star;
};

// Slots begin..end-1 hold group g's ratings in movie-major order: sorted by place, and
// UEND of its users.
void order_group(int64_t g, int32_t begin, int32_t end, Block& copy, rl::UserData& d) {
  copy.movie.assign(d.UMOVIE.data() + begin, d.UMOVIE.data() + end);
  copy.star.assign(d.USTARS.data() + begin, d.USTARS.data() + end);
  int32_t next[group_size + 1] = {};
  for (std::size_t i = 0; i < copy.movie.size(); ++i)
    ++next[place_of(copy.movie[i], copy.star[i]) + 1];
  next[0] = begin;
  for (int32_t j = 1; j <= group_size; ++j) next[j] += next[j - 1];
  const int64_t first_user = g * group_size + 1;
  for (int64_t s = first_user; s < first_user + group_size && s <= d.NUSERS; ++s)
    d.UEND(s) = next[s - first_user + 1];
  uint16_t* movie = d.UMOVIE.data();
  uint8_t* stars = d.USTARS.data();
  for (std::size_t i = 0; i < copy.movie.size(); ++i) {
    const int32_t slot = next[place_of(copy.movie[i], copy.star[i])]++;
    movie[slot] = copy.movie[i] & 0x7fff;
    stars[slot] = copy.star[i] & 7;
  }
}

}  // namespace

void group_by_user(const TrainingRatings& t, rl::UserData& d) {
  d.UEND.dim(0, d.NUSERS);
  d.UMOVIE.dim(1, t.NRATINGS);
  d.USTARS.dim(1, t.NRATINGS);
  if (t.NRATINGS == 0) return;
  const int parts = std::clamp(rl::worker_count(), 1, most_parts);
  const std::vector<int32_t> first = movie_parts(t, parts);
  rl::Array<int32_t> FILL;
  FILL.dim(0, parts - 1, 0, (d.NUSERS - 1) / group_size);
  const std::vector<int32_t> group_first = count_groups(t, first, FILL);
  spread(t, first, FILL, d);
  FILL.release();
  std::vector<Block> copies(static_cast<std::size_t>(rl::worker_count()));
  const int64_t groups = static_cast<int64_t>(group_first.size()) - 1;
  rl::parallel_for(0, groups - 1, 64, [&](int64_t a, int64_t b, int worker) {
    for (int64_t g = a; g <= b; ++g)
      order_group(g, group_first[g], group_first[g + 1], copies[worker], d);
  });
}
