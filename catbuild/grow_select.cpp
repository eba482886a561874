/*
 * Picks the first want candidates of a user distance array for a growing step, in one of two
 * orders. The bucket variant counts users per whole-valued distance, finds the bucket where the
 * running count reaches n, then places users by counting sort, keeping user order within each
 * bucket. The sorted variant packs the other users from position 1 and sorts only the prefix that
 * decides positions 1..n. Both reuse the worker's scratch.
 */
#include "grow_select.h"

#include <algorithm>

#include "grow_lanes.h"
#include "keyed_sort.h"

namespace cb {

namespace {

constexpr int bucket_count = 50001;

int32_t first_by_bucket(const float* dist, int32_t nusers, int32_t want, SelectScratch& scratch,
                        int32_t* chosen) {
  const float excluded = excluded_value(GrowVariant::bucket);
  // The bucket index is the truncated value, so only values 1..50000 join.
  auto joins = [&](float d) { return d != excluded && d >= 1.0f && d <= 50000.0f; };
  std::vector<int32_t>& size = scratch.bucket_size;
  size.assign(bucket_count, 0);
  int64_t w = 0;
  for (int32_t u = 1; u <= nusers; ++u)
    if (joins(dist[u])) ++size[static_cast<int32_t>(dist[u])], ++w;
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(want, w));
  if (n == 0) return 0;
  // Users of buckets below `last` all join; of bucket `last`, the first n - before.
  int32_t last = 1, before = 0;
  // Example: sizes 2 and 4 in buckets 1 and 2, n = 5: the loop stops at last = 2 with before = 2,
  // so 3 users of bucket 2 join.
  for (; last < bucket_count; ++last) {
    if (before + size[last] >= n) break;
    before += size[last];
  }
  // size[k] becomes the place of bucket k's next user.
  for (int32_t k = 1, at = 0; k <= last; ++k) {
    const int32_t here = size[k];
    size[k] = at;
    at += here;
  }
  for (int32_t u = 1; u <= nusers; ++u) {
    if (!joins(dist[u])) continue;
    const int32_t k = static_cast<int32_t>(dist[u]);
    // Users arrive in increasing order, so equal buckets keep user order; bucket last stops
    // filling at place n.
    if (k < last || (k == last && size[k] < n)) chosen[size[k]++] = u;
  }
  return n;
}

int32_t first_by_sort(const float* dist, int32_t nusers, int32_t want, SelectScratch& scratch,
                      int32_t* chosen) {
  const float excluded = excluded_value(GrowVariant::sorted);
  scratch.keys.resize(static_cast<std::size_t>(nusers) + 1);
  scratch.cand.resize(static_cast<std::size_t>(nusers) + 1);
  float* keys = scratch.keys.data();
  int32_t* cand = scratch.cand.data();
  int64_t w = 0;
  for (int32_t u = 1; u <= nusers; ++u) {
    if (dist[u] == excluded) continue;
    ++w;
    keys[w] = dist[u];
    cand[w] = u;
  }
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(want, w));
  // Positions 1..w hold the candidates; only ranges reaching position n get sorted.
  if (n > 0) quicksort_keyed_prefix(keys, cand, 1, w, n);
  std::copy(cand + 1, cand + 1 + n, chosen);
  return n;
}

}  // namespace

int32_t first_candidates(GrowVariant variant, const float* dist, int32_t nusers, int32_t want,
                         SelectScratch& scratch, int32_t* chosen) {
  return variant == GrowVariant::bucket ? first_by_bucket(dist, nusers, want, scratch, chosen)
                                        : first_by_sort(dist, nusers, want, scratch, chosen);
}

}  // namespace cb
