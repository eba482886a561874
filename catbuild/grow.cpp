#include "grow.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console.h"
#include "convert.h"
#include "fail.h"
#include "grow_distances.h"
#include "keyed_sort.h"
#include "model_files.h"
#include "print.h"

namespace cb {

namespace {

constexpr int bucket_count = 50001;
// Fresh seeds one category may take before the run gives up.
constexpr int32_t max_restarts = 1000;

// The scratch tables of growing.
struct Growth {
  int32_t SEEDPOOL = 0;
  rl::Array<int32_t> MARK;    // [1..NUSERS]: attempt number of the user's category attempt
  rl::Array<int32_t> PICKED;  // [1..NSLOT]: 1 = slot drawn into the current sample
  int32_t SAMPLE[sample_limit + 1] = {};
  rl::Array<float> DIST;      // [1..NUSERS]
  rl::Array<int32_t> CAND;    // [1..NUSERS]
  std::vector<float> keys;    // [1..NUSERS], sorted variant
  std::vector<int32_t> bucket_size;
  DistanceScratch scratch;
  int32_t attempt = 0;
};

void progress(int32_t p, int32_t c) {
  rl::console_locate(3, 5);
  rl::integer_item(0, p);
  rl::text_item(0, "     ", rl::line_end);
  rl::console_locate(3, 10);
  rl::integer_item(0, c);
  rl::text_item(0, "     ", rl::line_end);
}

void seed_categories(Builder& b, Growth& g) {
  const int32_t NUSERS = b.lists.NUSERS, NCAT = b.model.NCAT;
  g.SEEDPOOL = rl::round_to_int(static_cast<long double>(NUSERS) * 0.1);
  // With fewer seed candidates than categories the draw below could never finish.
  if (g.SEEDPOOL < NCAT)
    rl::fail_value(b.file("userdata1.dat"), "NUSERS", 9, NUSERS,
                   "at least " + std::to_string(10 * NCAT) + " users to seed " +
                       std::to_string(NCAT) + " categories");
  g.MARK.dim(1, NUSERS);
  g.PICKED.dim(1, b.model.NSLOT);
  int32_t c = 1;
  while (c <= NCAT) {
    int32_t r = b.random.draw(g.SEEDPOOL);
    if (g.MARK(r) == 1) continue;
    g.MARK(r) = 1;
    b.model.MEMBERS(c, 1) = r;
    ++c;
  }
  std::memset(g.MARK.data(), 0, g.MARK.bytes());
  rl::text_item(0, "Categories seeded. (Part 2 of 6)", rl::line_end);
}

// SAMPLE[1..s]: s distinct slots among the p - 1 filled ones.
void draw_sample(Random& random, Growth& g, int32_t p, int s) {
  for (int q = 1; q <= s; ++q) {
    int32_t r;
    do r = random.draw(p - 1);
    while (g.PICKED(r) == 1);
    g.PICKED(r) = 1;
    g.SAMPLE[q] = r;
  }
  for (int q = 1; q <= s; ++q) g.PICKED(g.SAMPLE[q]) = 0;
}

// Bucket variant: CAND[1..n] = the first n of the candidates ordered by bucket
// (1..50000, the floor of the value), then by user; bucket 0 never joins.
int32_t order_bucket(Growth& g, int32_t nusers, int32_t want) {
  const float excluded = excluded_value(GrowVariant::bucket);
  const float* dist = g.DIST.data() - 1;
  auto joins = [&](float d) { return d != excluded && d >= 1.0f && d <= 50000.0f; };
  std::fill(g.bucket_size.begin(), g.bucket_size.end(), 0);
  int64_t w = 0;
  for (int32_t u = 1; u <= nusers; ++u)
    if (joins(dist[u])) ++g.bucket_size[static_cast<int32_t>(dist[u])], ++w;
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(want, w));
  // Users of buckets below `last` all join; of bucket `last`, the first n - before.
  int32_t last = 0, before = 0;
  if (n > 0) {
    int64_t acc = 0;
    for (last = 1; last < bucket_count; ++last) {
      if (acc + g.bucket_size[last] >= n) break;
      acc += g.bucket_size[last];
    }
    before = static_cast<int32_t>(acc);
  }
  std::vector<int32_t> start(last + 1, 0);
  for (int32_t k = 1, acc = 0; k < last; ++k) start[k] = acc, acc += g.bucket_size[k];
  int32_t taken_last = 0;
  for (int32_t u = 1; u <= nusers && n > 0; ++u) {
    if (!joins(dist[u])) continue;
    const int32_t k = static_cast<int32_t>(dist[u]);
    if (k < last)
      g.CAND(1 + start[k]++) = u;
    else if (k == last && taken_last < n - before)
      g.CAND(1 + before + taken_last++) = u;
  }
  return n;
}

// Sorted variant: CAND[1..n] = the first n candidates in the order of the keyed
// quicksort of their values (candidates listed in increasing user order).
int32_t order_sorted(Growth& g, int32_t nusers, int32_t want) {
  const float excluded = excluded_value(GrowVariant::sorted);
  const float* dist = g.DIST.data() - 1;
  int32_t* cand = g.CAND.data() - 1;
  int64_t w = 0;
  for (int32_t u = 1; u <= nusers; ++u) {
    if (dist[u] == excluded) continue;
    ++w;
    g.keys[w] = dist[u];
    cand[w] = u;
  }
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(want, w));
  if (n > 0) quicksort_keyed_prefix(g.keys.data(), cand, 1, w, n);
  return n;
}

// One step of category c with the next free slot p and sample size s: the number of
// users added.
int32_t grow_step(Builder& b, Growth& g, int32_t c, int32_t p, int s) {
  const Model& model = b.model;
  draw_sample(b.random, g, p, s);
  int32_t users[sample_limit];
  for (int q = 1; q <= s; ++q) users[q - 1] = model.MEMBERS(c, g.SAMPLE[q]);
  sample_distances(b.lists, b.cfg.distance, b.cfg.variant, users, s, g.MARK.data() - 1,
                   g.attempt, g.DIST.data() - 1, g.scratch);
  const int32_t want = std::min(b.cfg.step[s - 1], model.NSLOT - p + 1);
  return b.cfg.variant == GrowVariant::bucket ? order_bucket(g, b.lists.NUSERS, want)
                                              : order_sorted(g, b.lists.NUSERS, want);
}

// A new attempt of category c from its seed in slot 1.
void start_attempt(Builder& b, Growth& g, int32_t c) {
  ++g.attempt;
  g.MARK(b.model.MEMBERS(c, 1)) = g.attempt;
}

void grow_category(Builder& b, Growth& g, int32_t c) {
  Model& model = b.model;
  int32_t s = 0, fails = 0, p = 2, restarts = 0;
  start_attempt(b, g, c);
  while (p <= model.NSLOT) {
    progress(p, c);
    if (s < sample_limit) ++s;
    const int32_t n = grow_step(b, g, c, p, s);
    for (int32_t i = 1; i <= n; ++i) {
      model.MEMBERS(c, p + i - 1) = g.CAND(i);
      g.MARK(g.CAND(i)) = g.attempt;
    }
    if (n > 0) {
      p += n;
      fails = 0;
      continue;
    }
    --s;
    if (++fails < 5) continue;
    // Data too small or too sparse to fill a row would restart forever.
    if (++restarts == max_restarts)
      rl::fail_input("category " + std::to_string(c) + " could not be grown to " +
                     std::to_string(model.NSLOT) + " members from " +
                     std::to_string(max_restarts) +
                     " fresh seeds: too few users share movies with its members");
    model.MEMBERS(c, 1) = b.random.draw(g.SEEDPOOL);
    s = 0;
    fails = 0;
    p = 2;
    start_attempt(b, g, c);
  }
}

}  // namespace

void seed_and_grow(Builder& b) {
  Growth g;
  seed_categories(b, g);
  const int32_t NUSERS = b.lists.NUSERS;
  g.DIST.dim(1, NUSERS);
  g.CAND.dim(1, NUSERS);
  if (b.cfg.variant == GrowVariant::bucket)
    g.bucket_size.assign(bucket_count, 0);
  else
    g.keys.assign(static_cast<std::size_t>(NUSERS) + 1, 0.0f);
  for (int32_t c = 1; c <= b.model.NCAT; ++c) grow_category(b, g, c);
  g.DIST.release();
  g.CAND.release();
  rl::text_item(0, "Categories grown. (Part 3 of 6)", rl::line_end);
  if (b.cfg.variant == GrowVariant::bucket)
    cb::write_member_file(b.file("catbinweights1.dat"), b.model.MEMBERS);
}

}  // namespace cb
