// The ranking of a row decides which categories a user joins only through the order
// of its entries; equal scores are arranged by the keyed quicksort, and that
// arrangement matters only where it can change which categories are joined. So every
// row is first ranked by a faster route (scores ascending, equal scores by category,
// on the workers ahead of the walk), and a user's walk checks each group of equal
// scores it reaches: where another arrangement of the group could change the joins,
// the row is ranked again by the keyed quicksort and the walk goes on from that group
// as the literal walk of that ranking.
//
// Why a group can be passed over: the walk joins non-full categories in ranked order
// while the score is within CUTOFF, until `limit` joins (budget B) or until it meets a
// full category with no skips left (skips R = NCAT - limit at the start). A group of
// equal scores with F full and N non-full categories therefore gives the same joins
// in every arrangement when N = 0, or when F <= R and N <= B (all N join, the fulls
// are all skipped or the walk ends after the last join). Joins of one user go to
// different categories, and equal scores add the same value to TOTAL, so the order of
// the joins inside such a group changes nothing either.
#include "assign.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "keyed_sort.h"
#include "parallel.h"

namespace cb {

namespace {

constexpr int64_t users_per_chunk = 4096;
constexpr uint32_t no_data_code = 65535;

typedef int32_t v16i __attribute__((vector_size(64)));

// Ranks scores 0..65534 and -1: code = (score, -1 as 65535) x 64 + category - 1, so
// codes are distinct and ascending codes are ascending scores, ties by category.
// Returns false (row untouched) for any other score.
bool code_row(const int32_t* row, int ncat, int32_t* code) {
  if (ncat > 64) return false;
  for (int c = 0; c < ncat; ++c) {
    const uint32_t k = static_cast<uint32_t>(row[c]);
    if (k > 65534 && k != 0xFFFFFFFFu) return false;
    code[c] = static_cast<int32_t>(((k == 0xFFFFFFFFu ? no_data_code : k) << 6) | c);
  }
  return true;
}

// The rank of each code: how many codes are smaller (NC a multiple of 16).
template <int NC>
__attribute__((always_inline)) inline void rank_codes(const int32_t* code, int32_t* rank) {
  constexpr int V = NC / 16;
  v16i P[V], R[V] = {};
  std::memcpy(P, code, sizeof(P));
  for (int i = 0; i < NC; ++i) {
    const v16i b = v16i{} + code[i];
    for (int v = 0; v < V; ++v) R[v] -= P[v] > b;
  }
  std::memcpy(rank, R, sizeof(R));
}

template <int NC>
__attribute__((target_clones("avx512f", "avx2", "default"))) void rank_row_vector(
    const int32_t* code, int32_t* rank) {
  rank_codes<NC>(code, rank);
}

// Row u ranked in place by score, ties by category; order[k] = category of entry k.
// A row with other scores is ranked by the keyed quicksort.
void rank_row(int32_t* row, int ncat, uint8_t* order) {
  int32_t code[256], rank[256], sorted[256];
  if (!code_row(row, ncat, code)) {
    uint8_t comp[257];
    for (int k = 1; k <= ncat; ++k) comp[k] = static_cast<uint8_t>(k);
    quicksort_keyed(row - 1, comp, 1, ncat);
    std::memcpy(order, comp + 1, ncat);
    return;
  }
  if (ncat == 32) {
    rank_row_vector<32>(code, rank);
  } else if (ncat == 64) {
    rank_row_vector<64>(code, rank);
  } else {
    std::copy(code, code + ncat, sorted);
    std::sort(sorted, sorted + ncat);
    for (int k = 0; k < ncat; ++k) rank[sorted[k] & 63] = k;
  }
  for (int c = 0; c < ncat; ++c) sorted[rank[c]] = code[c];
  for (int k = 0; k < ncat; ++k) {
    const uint32_t score = static_cast<uint32_t>(sorted[k]) >> 6;
    row[k] = score == no_data_code ? no_data : static_cast<int32_t>(score);
    order[k] = static_cast<uint8_t>((sorted[k] & 63) + 1);
  }
}

struct Walk {
  Model& model;
  RoundState& round;
  int32_t limit;
  std::vector<uint8_t> all_equal;  // [1..NCAT]: the keyed quicksort's order of equal scores
};

bool is_full(const Walk& w, int32_t c) { return w.model.FILL(c) == w.model.NSLOT; }

void join(Walk& w, int32_t u, int32_t c, int32_t score) {
  w.round.TOTAL = w.round.TOTAL + static_cast<float>(static_cast<uint32_t>(score));
  ++w.round.ASSIGNED;
  ++w.model.FILL(c);
  w.model.MEMBERS(c, w.model.FILL(c)) = u;
}

// Where a walk stands before a group of equal scores: the 0-based position the group
// starts at and the literal walk's limit there (limit plus the full categories passed).
struct WalkPoint {
  int32_t k = 0, lim = 0;
};

// The walk over one ranked row, group of equal scores by group, making the joins.
// Returns false at the first group whose arrangement could change the joins, with
// `at` where that group starts; the joins before it are those of any arrangement.
bool walk_groups(Walk& w, int32_t u, const int32_t* row, const uint8_t* order, WalkPoint& at) {
  const int32_t ncat = w.model.NCAT;
  int32_t budget = w.limit, skips = ncat - w.limit;
  for (int32_t k = 0; k < ncat;) {
    const uint32_t score = static_cast<uint32_t>(row[k]);
    if (score > static_cast<uint32_t>(w.round.CUTOFF)) return true;  // nothing more joins
    int32_t end = k + 1;
    while (end < ncat && static_cast<uint32_t>(row[end]) == score) ++end;
    int32_t full = 0;
    for (int32_t i = k; i < end; ++i) full += is_full(w, order[i]);
    const int32_t open = end - k - full;
    if (end - k > 1 && open > 0 && (full > skips || open > budget)) {
      at = {k, ncat - skips};
      return false;
    }
    int32_t joins = 0;
    for (int32_t i = k; i < end && joins < budget && (full <= skips || open == 0); ++i)
      if (!is_full(w, order[i])) join(w, u, order[i], row[i]), ++joins;
    if (full > skips || open >= budget) return true;  // the walk ends in this group
    skips -= full;
    budget -= open;
    k = end;
  }
  return true;
}

// The literal walk of a row ranked by the keyed quicksort, from `at` on; ready(k)
// is called before position k (1-based) is read.
template <class Ready>
void walk_literal(Walk& w, int32_t u, const int32_t* row, const uint8_t* order, WalkPoint at,
                  Ready ready) {
  const int32_t ncat = w.model.NCAT;
  int32_t lim = at.lim;
  for (int32_t k = at.k + 1; k <= ncat; ++k) {
    ready(k);
    const int32_t c = order[k - 1];
    if (is_full(w, c)) {
      if (lim < ncat) {
        ++lim;
        continue;
      }
      return;
    }
    if (static_cast<uint32_t>(row[k - 1]) > static_cast<uint32_t>(w.round.CUTOFF)) return;
    join(w, u, c, row[k - 1]);
    if (k == lim) return;
  }
}

// User u's row (ranked, with the categories in order) walked. Where the arrangement of
// equal scores could matter, the walk goes on from that group as the literal walk of
// the keyed quicksort's ranking, which holds the same entries before it; that ranking
// is made in a copy of the row (the row itself already holds the same sorted scores)
// and only as far as the walk reads it.
void walk_user(Walk& w, int32_t u, const int32_t* row, const uint8_t* order) {
  WalkPoint at;
  if (walk_groups(w, u, row, order, at)) return;
  const int32_t ncat = w.model.NCAT;
  if (row[0] == row[ncat - 1]) {
    // Every score equal: the keyed quicksort arranges the categories the same way
    // whatever the score (the ranked row is the row itself).
    walk_literal(w, u, row, w.all_equal.data() + 1, at, [](int32_t) {});
    return;
  }
  int32_t keys[257];
  uint8_t comp[257];
  for (int32_t k = 0; k < ncat; ++k) keys[order[k]] = row[k];
  for (int32_t c = 1; c <= ncat; ++c) comp[c] = static_cast<uint8_t>(c);
  LazyRowSort sort(keys, comp, 1, ncat, at.k + 1);
  walk_literal(w, u, keys + 1, comp + 1, at, [&](int32_t k) { sort.ready(k); });
}

}  // namespace

void assign_users(int32_t limit, Model& model, RoundState& round) {
  const int32_t NCAT = model.NCAT;
  const int32_t NUSERS = static_cast<int32_t>(model.USERSCORE.extent(0));
  for (int32_t c = 1; c <= NCAT; ++c) model.FILL(c) = 0;
  std::vector<uint8_t> order(static_cast<std::size_t>(NUSERS) * NCAT);
  int32_t* rows = model.USERSCORE.data();
  Walk w{model, round, limit, std::vector<uint8_t>(NCAT + 1)};
  std::vector<int32_t> equal(NCAT + 1, 0);
  for (int32_t c = 1; c <= NCAT; ++c) w.all_equal[c] = static_cast<uint8_t>(c);
  quicksort_keyed(equal.data(), w.all_equal.data(), 1, NCAT);
  // The rows are ranked on the workers, chunk by chunk, ahead of the walk, which takes
  // the users one after another on this thread.
  const int64_t chunks = (NUSERS + users_per_chunk - 1) / users_per_chunk;
  rl::WorkAhead ranked;
  ranked.start(chunks, [&](int64_t i) {
    const int64_t last = std::min<int64_t>(NUSERS, (i + 1) * users_per_chunk);
    for (int64_t u = i * users_per_chunk + 1; u <= last; ++u)
      rank_row(rows + (u - 1) * NCAT, NCAT, order.data() + (u - 1) * NCAT);
  });
  for (int64_t i = 0; i < chunks; ++i) {
    ranked.wait(i);
    const int64_t last = std::min<int64_t>(NUSERS, (i + 1) * users_per_chunk);
    for (int64_t u = i * users_per_chunk + 1; u <= last; ++u)
      walk_user(w, static_cast<int32_t>(u), rows + (u - 1) * NCAT, order.data() + (u - 1) * NCAT);
  }
}

}  // namespace cb
