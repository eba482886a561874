// The per-movie training files, read and parsed on the workers of the parallel helper
// with the one reading of rating lines that pack_training applies too, so a raw set is
// accepted or refused by both alike. Results land per movie, so the tables come out the
// same whatever the number of workers, and a fault is reported for the lowest movie
// that has one. The users are numbered from marks the workers leave as they go, and the
// blocks are joined on the workers too.
#include "read_training.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <dirent.h>
#include <vector>

#include "dataset.h"
#include "fail.h"
#include "movie_file_name.h"
#include "parallel.h"
#include "raw_ratings.h"
#include "whole_file.h"

namespace {

// Which movie files the folder holds, from one listing (cheaper than opening every
// missing name).
std::vector<bool> listed_movies(const std::string& raw_dir) {
  std::vector<bool> listed(rl::full_movies + 1, false);
  std::string folder = raw_dir + "/training_set";
  DIR* d = ::opendir(folder.c_str());
  if (!d) rl::fail_input(folder + ": cannot be read");
  while (dirent* e = ::readdir(d)) {
    int m = rl::movie_of_file_name(e->d_name);
    if (m >= 1 && m <= rl::full_movies) listed[m] = true;
  }
  ::closedir(d);
  return listed;
}

// The raw ids met, one bit each, and the short index of an id met as the count of ids
// met up to it: small enough to stay in the caches, unlike SHORTID.
struct UserMarks {
  std::vector<uint64_t> bits = std::vector<uint64_t>(rl::max_raw_user / 64 + 1);
  std::vector<int32_t> before;  // ids met below each word of bits

  // A bit is stored only while it is not yet there, so that after the first movies the
  // workers only read the words they share.
  void mark(int32_t r) {
    std::atomic_ref<uint64_t> word(bits[r >> 6]);
    const uint64_t bit = uint64_t{1} << (r & 63);
    if (!(word.load(std::memory_order_relaxed) & bit))
      word.fetch_or(bit, std::memory_order_relaxed);
  }
  bool met(int32_t r) const { return bits[r >> 6] >> (r & 63) & 1; }
  // Counts the ids met once every mark is made; returns how many.
  int32_t count() {
    before.resize(bits.size());
    int32_t n = 0;
    for (std::size_t w = 0; w < bits.size(); ++w) {
      before[w] = n;
      n += std::popcount(bits[w]);
    }
    return n;
  }
  // The short index of an id met: the ids met up to it.
  int32_t short_id(int32_t r) const {
    const uint64_t upto = (uint64_t{2} << (r & 63)) - 1;  // bits 0..r&63
    return before[r >> 6] + std::popcount(bits[r >> 6] & upto);
  }
};

// Every listed movie file parsed into its block, and every raw id met marked; returns
// the lowest movie whose file holds a bad line (its ratings before that line are kept),
// or full_movies + 1.
int read_blocks(const std::string& raw_dir, std::vector<rl::MovieRatings>& blocks,
                UserMarks& marks) {
  const std::vector<bool> listed = listed_movies(raw_dir);
  std::atomic<int> first_bad{rl::full_movies + 1};
  std::vector<std::string> buffers(static_cast<std::size_t>(rl::worker_count()));  // one a worker
  rl::parallel_for(1, rl::full_movies, 1, [&](int64_t a, int64_t, int worker) {
    int m = static_cast<int>(a);
    if (!listed[m] || m > first_bad.load()) return;  // absent, or a lower movie failed
    std::string& raw = buffers[static_cast<std::size_t>(worker)];
    rl::read_whole_file(training_file(raw_dir, m), raw);  // unreadable: no ratings
    rl::MovieRatings& b = blocks[m];
    rl::parse_ratings(raw, b);
    b.day = {};  // the prepared files keep no dates
    for (int32_t r : b.user) marks.mark(r);
    if (b.bad) {
      int cur = first_bad.load();
      while (m < cur && !first_bad.compare_exchange_weak(cur, m)) {
      }
    }
  });
  return first_bad.load();
}

// Users are met in movie order and line order, as pack_training numbers them; the
// rating that brings a 480190th distinct user stops the run as it stops the packer,
// before a bad line met later. Only a run that stops takes this plain pass.
void check_user_count(const std::string& raw_dir, const std::vector<rl::MovieRatings>& blocks,
                      int last_movie) {
  std::vector<bool> seen(rl::max_raw_user + 1, false);
  int32_t users = 0;
  for (int m = 1; m <= last_movie; ++m) {
    const std::vector<int32_t>& user = blocks[m].user;
    for (std::size_t k = 0; k < user.size(); ++k) {
      if (seen[user[k]]) continue;
      if (users == rl::raw_user_capacity) {
        std::string raw;
        rl::read_whole_file(training_file(raw_dir, m), raw);
        rl::fail_input(training_file(raw_dir, m) + ": " +
                       rl::too_many_users_text(rl::rating_line_number(raw, k), user[k]));
      }
      seen[user[k]] = true;
      ++users;
    }
  }
}

// SHORTID: the short index of each raw id met (0 for the others).
static_assert(rl::raw_user_capacity <= rl::full_users, "the user tables hold every user let in");
void number_users(const UserMarks& marks, rl::Array<int32_t>& SHORTID) {
  SHORTID.dim(1, rl::max_raw_user);
  for (int32_t r = 1; r <= rl::max_raw_user; ++r)
    if (marks.met(r)) SHORTID(r) = marks.short_id(r);
}

// The blocks laid end to end in movie order, each user by short index.
void join_blocks(const std::string& raw_dir, std::vector<rl::MovieRatings>& blocks,
                 const UserMarks& marks, TrainingRatings& t) {
  t.MEND.dim(0, rl::full_movies);
  int64_t total = 0;
  for (int m = 1; m <= rl::full_movies; ++m) {
    total += static_cast<int64_t>(blocks[m].user.size());
    if (total > 2147483647) rl::fail_input(raw_dir + "/training_set: more than 2147483647 ratings");
    t.MEND(m) = static_cast<int32_t>(total);
  }
  t.NRATINGS = static_cast<int32_t>(total);
  t.USERIDS.dim(1, t.NRATINGS);
  t.SCORES.dim(1, t.NRATINGS);
  rl::parallel_for(1, rl::full_movies, 1, [&](int64_t m, int64_t, int) {
    rl::MovieRatings& b = blocks[m];
    int32_t* user = t.USERIDS.data() + t.MEND(m - 1);
    for (std::size_t k = 0; k < b.user.size(); ++k) user[k] = marks.short_id(b.user[k]);
    std::copy(b.star.begin(), b.star.end(), t.SCORES.data() + t.MEND(m - 1));
    b = rl::MovieRatings{};  // hand the memory back as we go
  });
}

}  // namespace

std::string training_file(const std::string& raw_dir, int movie) {
  return rl::raw_file_name(raw_dir + "/training_set/", movie);
}

void read_training(const std::string& raw_dir, TrainingRatings& t, rl::Array<int32_t>& SHORTID) {
  std::vector<rl::MovieRatings> blocks(rl::full_movies + 1);
  UserMarks marks;
  const int first_bad = read_blocks(raw_dir, blocks, marks);
  if (first_bad <= rl::full_movies) {
    check_user_count(raw_dir, blocks, first_bad);
    rl::fail_input(training_file(raw_dir, first_bad) + ": " + blocks[first_bad].bad_text);
  }
  t.NUSERS = marks.count();
  if (t.NUSERS > rl::raw_user_capacity) check_user_count(raw_dir, blocks, rl::full_movies);
  number_users(marks, SHORTID);
  join_blocks(raw_dir, blocks, marks, t);
}
