#include "pack_stages.h"

#include <algorithm>
#include <climits>
#include <string>
#include <sys/mman.h>

#include "block_sort.h"
#include "fail.h"
#include "index_sort.h"
#include "movie_file_name.h"
#include "parallel.h"

namespace pack {

namespace {

constexpr int32_t user_slots = rl::packed_users + 1;  // USERSTARTS [0..480189]

// The user-major view is a counting sort of the entries by dense user. Scattering
// every entry straight to its user's cursor misses the cache twice per rating, so the
// filling pass stages each entry in its group of 16384 users (in entry order) and the
// groups are then scattered one at a time, within a region that stays in the cache.
// Each user still receives its entries in entry order, as with the direct scatter.
constexpr int group_bits = 14;
constexpr int32_t group_count = (user_slots + (1 << group_bits) - 1) >> group_bits;

// The big tables are walked at random (the user map, the fill cursors' targets): huge
// pages spare most of the address-translation misses and page faults. Only a hint.
template <class T>
void prefer_huge_pages(rl::Array<T>& table) {
#ifdef MADV_HUGEPAGE
  const uintptr_t huge = uintptr_t{2} << 20;
  uintptr_t begin = (reinterpret_cast<uintptr_t>(table.data()) + huge - 1) & ~(huge - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(table.data()) + table.bytes()) & ~(huge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)table;
#endif
}

std::string raw_file(int i) { return rl::raw_file_name(raw_folder, i + 1); }

template <class Key>
bool strictly_ascending(const Key* keys, int64_t n) {
  for (int64_t j = 1; j < n; ++j)
    if (!(keys[j - 1] < keys[j])) return false;
  return true;
}

// One group's staged entries to their users' slots, in entry order.
void scatter_group(PackRun& run, int32_t g) {
  const int32_t first = g << group_bits;
  const int64_t b = run.views.USERSTARTS(first);
  const int64_t e = run.views.USERSTARTS(std::min<int32_t>(first + (1 << group_bits), rl::packed_users));
  int32_t* cursor = run.USERCOUNT.data() + first;
  uint16_t* movies = run.views.MOVIEIDS.data();
  uint8_t* stars = run.views.RATINGUSER.data();
  const uint32_t* staged = run.STAGED.data();
  for (int64_t q = b; q < e; ++q) {
    uint32_t x = staged[q];
    int32_t p = cursor[x >> 18]++;
    movies[p] = static_cast<uint16_t>((x >> 3) & 0x7fff);
    stars[p] = static_cast<uint8_t>(x & 7);
  }
}

}  // namespace

void start_tables(PackRun& run) {
  run.views.MOVIESTARTS.dim(0, rl::packed_movies);
  run.USERCOUNT.dim(0, rl::packed_users);
  run.views.USERSTARTS.dim(0, rl::packed_users);
  run.LONGUSERIDS.dim(1, rl::highest_raw_user_id);
  prefer_huge_pages(run.LONGUSERIDS);
  std::fill_n(run.LONGUSERIDS.data(), run.LONGUSERIDS.count(), -1);
}

void count_movie(PackRun& run, const rl::MovieReader& reader, int i, rl::MovieRatings& r) {
  int32_t* map = run.LONGUSERIDS.data();  // raw id r at map[r - 1]
  int32_t* count = run.USERCOUNT.data();
  for (std::size_t k = 0; k < r.user.size(); ++k) {
    int32_t& d = map[r.user[k] - 1];
    if (d == -1) {
      if (run.users == rl::raw_user_capacity)
        rl::fail_input(raw_file(i) + ": " +
                       rl::too_many_users_text(rl::rating_line_number(reader.bytes(i), k), r.user[k]));
      d = run.users++;
    }
    ++count[d + 1];
    r.user[k] = d;
  }
  run.ratings += static_cast<int64_t>(r.user.size());
  if (run.ratings > INT32_MAX)
    rl::fail_input(raw_file(i) + ": more than 2147483647 ratings; the tables count entries in 32 bits");
  if (r.bad) rl::fail_input(raw_file(i) + ": " + r.bad_text);
  run.views.MOVIESTARTS(i + 1) = static_cast<int32_t>(run.ratings);
}

void create_tables(PackRun& run) {
  const int64_t n = run.ratings;
  rl::PackedViews& v = run.views;
  v.USERIDS.dim(0, n - 1);
  v.RATINGMOVIE.dim(0, n - 1);
  run.SDATES.dim(0, n - 1);
  v.MOVIEIDS.dim(0, n - 1);
  v.RATINGUSER.dim(0, n - 1);
  prefer_huge_pages(v.USERIDS);
  prefer_huge_pages(v.RATINGMOVIE);
  prefer_huge_pages(run.SDATES);
  prefer_huge_pages(v.MOVIEIDS);
  prefer_huge_pages(v.RATINGUSER);
  for (int32_t u = 1; u <= rl::packed_users; ++u) {
    run.USERCOUNT(u) += run.USERCOUNT(u - 1);
    v.USERSTARTS(u) = run.USERCOUNT(u);
  }
  run.STAGED.dim(0, n - 1);
  prefer_huge_pages(run.STAGED);
  run.group_cursor.resize(group_count);
  for (int32_t g = 0; g < group_count; ++g) run.group_cursor[g] = v.USERSTARTS(g << group_bits);
}

int64_t fill_movie(PackRun& run, int i, const rl::MovieRatings& r, int64_t k) {
  int32_t* users = run.views.USERIDS.data();
  uint8_t* stars = run.views.RATINGMOVIE.data();
  int16_t* dates = run.SDATES.data();
  uint32_t* staged = run.STAGED.data();
  int64_t* group_cursor = run.group_cursor.data();
  for (std::size_t j = 0; j < r.user.size(); ++j, ++k) {
    int32_t d = r.user[j];
    users[k] = d;
    stars[k] = r.star[j];
    dates[k] = r.day[j];
    // (user within group << 18) | (movie index << 3) | star
    uint32_t local = static_cast<uint32_t>(d) & ((1u << group_bits) - 1);
    staged[group_cursor[d >> group_bits]++] = local << 18 | static_cast<uint32_t>(i) << 3 | r.star[j];
    if (d == rl::trace_user) rl::trace_rating(trace_slot, i);
  }
  return k;
}

void scatter_staged(PackRun& run) {
  rl::parallel_for(0, group_count - 1, 1, [&run](int64_t a, int64_t b, int) {
    for (int64_t g = a; g <= b; ++g) scatter_group(run, static_cast<int32_t>(g));
  });
  run.STAGED.release();
  run.USERCOUNT.release();
}

// The filling pass visits movies in ascending order, so a user's block is already
// strictly ascending unless the user rated a movie twice; such a block comes out of the
// sort unchanged, which is why it is skipped. Sorting the 16-bit keys in place gives
// what sorting widened copies would (same comparisons, same moves).
void sort_user_blocks(PackRun& run) {
  const int32_t* starts = run.views.USERSTARTS.data();
  uint16_t* movies = run.views.MOVIEIDS.data();
  uint8_t* stars = run.views.RATINGUSER.data();
  for (int32_t u = 0; u < rl::packed_users; ++u) {
    int64_t b = starts[u], n = starts[u + 1] - b;
    if (n == 0 || strictly_ascending(movies + b, n)) continue;
    rl::index_quicksort(movies + b, stars + b, n, false);
  }
}

// Dense ids are never negative, so the int32 table sorts as the unsigned keys it is
// read as. Movies go to the workers one at a time, each worker with its own scratch.
void sort_movie_blocks(PackRun& run) {
  const int32_t* starts = run.views.MOVIESTARTS.data();
  auto* users = reinterpret_cast<uint32_t*>(run.views.USERIDS.data());
  uint8_t* stars = run.views.RATINGMOVIE.data();
  std::vector<rl::BlockScratch> scratch(static_cast<std::size_t>(rl::worker_count()));
  rl::parallel_for(0, rl::packed_movies - 1, 1, [&](int64_t a, int64_t last, int worker) {
    for (int64_t m = a; m <= last; ++m) {
      int64_t b = starts[m], n = starts[m + 1] - b;
      if (n > 0) rl::sort_block_ascending(users + b, stars + b, n, scratch[worker]);
    }
  });
}

}  // namespace pack
