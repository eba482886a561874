#include "bin_scores.h"

#include <algorithm>
#include <cstring>
#include <vector>

// GCC 12's AVX-512 headers start some results from a deliberately undefined value.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include "convert.h"
#include "kernels.h"
#include "parallel.h"

namespace cb {

namespace {

// Tallies in one block of movies: per movie and rating value the weighted counts of
// all categories side by side, per movie the member counts of all categories, so a
// rating adds the user's weights of every category at once. A member count only has
// to be exact up to mincount (at most 10; a larger count passes whatever was
// carried), so counts are bytes that stop at 255.
typedef uint32_t v16u __attribute__((vector_size(64)));
typedef uint8_t v32b __attribute__((vector_size(32)));
constexpr std::size_t block_bytes = std::size_t{1} << 20;  // the tallies of a block
constexpr std::size_t ahead = 8;  // users fetched ahead

// Every listed slot as a membership of its user: user u's are entries
// first[u]..first[u+1]-1, each a category (0-based) and the member's weight there.
struct Memberships {
  std::vector<int32_t> first;  // [1..NUSERS+1]
  std::vector<uint8_t> cat;
  std::vector<uint32_t> weight;
  std::vector<int32_t> users;  // the users with a membership, ascending
};

// Each worker takes one range of users and scans every listed slot for its own users,
// so the lists come out the same whatever the number of workers: a user's entries in
// category order. The weights are then looked up user by user, reading USERSCORE
// row by row.
Memberships memberships(const Model& model, int32_t nusers, MemberWeight weight,
                        int32_t prevtwice, const std::vector<int32_t>& rows) {
  const int32_t ncat = model.NCAT;
  // Scores are 0..5000 or -1: their weights are looked up.
  std::vector<uint32_t> of_score(5002);
  for (int32_t s = -1; s <= 5000; ++s)
    of_score[s + 1] = static_cast<uint32_t>(member_weight(weight, prevtwice, s));
  const auto weight_of = [&](int32_t s) {
    return s >= -1 && s <= 5000 ? of_score[s + 1]
                                : static_cast<uint32_t>(member_weight(weight, prevtwice, s));
  };
  const auto each_slot = [&](int64_t lo, int64_t hi, auto&& fn) {
    for (int32_t c = 1; c <= ncat; ++c) {
      const int32_t* slot = &model.MEMBERS(c, 1);
      for (int32_t i = 0; i < rows[c]; ++i)
        if (slot[i] >= lo && slot[i] <= hi) fn(slot[i], c);
    }
  };
  Memberships ms;
  ms.first.assign(static_cast<std::size_t>(nusers) + 2, 0);
  rl::parallel_split(1, nusers, [&](int64_t lo, int64_t hi, int) {
    each_slot(lo, hi, [&](int32_t u, int32_t) { ++ms.first[u + 1]; });
  });
  for (int32_t u = 1; u <= nusers; ++u) {
    if (ms.first[u + 1] > 0) ms.users.push_back(u);
    ms.first[u + 1] += ms.first[u];
  }
  ms.cat.resize(ms.first[nusers + 1]);
  ms.weight.resize(ms.first[nusers + 1]);
  rl::parallel_split(1, nusers, [&](int64_t lo, int64_t hi, int) {
    std::vector<int32_t> next(ms.first.begin() + lo, ms.first.begin() + hi + 1);  // [u - lo]
    each_slot(lo, hi, [&](int32_t u, int32_t c) {
      ms.cat[next[u - lo]++] = static_cast<uint8_t>(c - 1);
    });
    for (int64_t u = lo; u <= hi; ++u)
      for (int32_t k = ms.first[u]; k < ms.first[u + 1]; ++k)
        ms.weight[k] = weight_of(model.USERSCORE(u, ms.cat[k] + 1));
  });
  return ms;
}

// The bin score (the rating value of the largest weighted count, compared as signed,
// ties to the lower value) and the member count of every movie and category.
struct Tally {
  int64_t stride = 0;          // [(c-1) * stride + m]
  std::vector<uint8_t> best, count;
};

struct BlockPass {
  const RatingLists& lists;
  const MovieBlocks& blocks;
  const Memberships& ms;
  int32_t ncat;
  Tally& out;
};

// The member users with ratings in block b, in order, each with its rating positions
// j0..j1-1 there; the list part of a user further on is fetched while one is added.
class BlockMembers {
public:
  BlockMembers(const BlockPass& p, int32_t b)
      : p_(p),
        enter_(p.blocks.cut.data() + static_cast<std::size_t>(b) * p.lists.NUSERS - 1),
        leave_(enter_ + p.lists.NUSERS) {}

  __attribute__((always_inline)) bool next(int32_t& u, uint32_t& j0, uint32_t& j1) {
    const std::size_t members = p_.ms.users.size();
    for (; i_ < members; ++i_) {
      u = p_.ms.users[i_];
      if (i_ + ahead < members) {
        const int32_t later = p_.ms.users[i_ + ahead];
        const uint32_t at = p_.lists.first(later) + enter_[later];
        __builtin_prefetch(p_.lists.UMOVIE.data() + at - 1);
        __builtin_prefetch(p_.lists.USTARS.data() + at - 1);
      }
      j0 = p_.lists.first(u) + enter_[u];
      j1 = p_.lists.first(u) + leave_[u];
      if (j0 != j1) {
        ++i_;
        return true;
      }
    }
    return false;
  }

private:
  const BlockPass& p_;
  const uint16_t* enter_;
  const uint16_t* leave_;
  std::size_t i_ = 0;
};

// Block b's first movie and number of movies, its tallies cleared.
struct BlockRange {
  int32_t m0, movies;
};
BlockRange start_block(const BlockPass& p, int32_t b, int nc, uint32_t* hist, uint8_t* count) {
  const int32_t m0 = 1 + b * p.blocks.per_block;
  const int32_t movies = std::min(p.lists.NMOVIES - m0 + 1, p.blocks.per_block);
  std::memset(hist, 0, sizeof(uint32_t) * movies * 5 * nc);
  std::memset(count, 0, static_cast<std::size_t>(movies) * nc);
  return {m0, movies};
}

// The block's part of the tally from its weighted and member counts.
void block_results(const BlockPass& p, int32_t m0, int32_t movies, int nc, const uint32_t* hist,
                   const uint8_t* count) {
  for (int32_t i = 0; i < movies; ++i)
    for (int c = 0; c < nc; ++c) {
      const uint32_t* h = hist + static_cast<std::size_t>(i) * 5 * nc + c;
      int r = 1;
      for (int k = 2; k <= 5; ++k)
        if (static_cast<int32_t>(h[(k - 1) * nc]) > static_cast<int32_t>(h[(r - 1) * nc])) r = k;
      const std::size_t at = static_cast<std::size_t>(c) * p.out.stride + m0 + i;
      p.out.best[at] = static_cast<uint8_t>(r);
      p.out.count[at] = count[static_cast<std::size_t>(i) * nc + c];
    }
}

// Block b: the weighted counts (hist, 5 x ncat per movie) and member counts (count,
// ncat per movie) of every category, then the block's part of the tally. NC is ncat
// when it is 32 or 64 (whole vectors), 0 for any other count.
template <int NC>
__attribute__((always_inline)) inline void tally_block(const BlockPass& p, int32_t b,
                                                       uint32_t* hist, uint8_t* count) {
  const int nc = NC ? NC : p.ncat;
  const auto [m0, movies] = start_block(p, b, nc, hist, count);
  const uint16_t* um = p.lists.UMOVIE.data() - 1;
  const uint8_t* us = p.lists.USTARS.data() - 1;
  alignas(64) uint32_t w[256];
  alignas(64) uint8_t occurs[256];
  BlockMembers users(p, b);
  int32_t u;
  uint32_t j0, j1;
  while (users.next(u, j0, j1)) {
    const int32_t k0 = p.ms.first[u], k1 = p.ms.first[u + 1];
    std::fill_n(w, nc, 0u);
    std::fill_n(occurs, nc, 0);
    for (int32_t k = k0; k < k1; ++k) {
      w[p.ms.cat[k]] += p.ms.weight[k];
      if (occurs[p.ms.cat[k]] < 255) ++occurs[p.ms.cat[k]];
    }
    for (uint32_t j = j0; j < j1; ++j) {
      uint32_t* h = hist + (static_cast<std::size_t>(um[j] - m0) * 5 + us[j] - 1) * nc;
      uint8_t* n = count + static_cast<std::size_t>(um[j] - m0) * nc;
      if (NC) {
        for (int v = 0; v < NC / 16; ++v) {
          v16u t, add;
          std::memcpy(&t, h + 16 * v, sizeof t);
          std::memcpy(&add, w + 16 * v, sizeof add);
          t += add;
          std::memcpy(h + 16 * v, &t, sizeof t);
        }
        for (int v = 0; v < NC / 32; ++v) {
          v32b t, add;
          std::memcpy(&t, n + 32 * v, sizeof t);
          std::memcpy(&add, occurs + 32 * v, sizeof add);
          v32b sum = t + add;
          sum |= (v32b)(sum < t);  // stops at 255
          std::memcpy(n + 32 * v, &sum, sizeof sum);
        }
      } else {
        for (int c = 0; c < nc; ++c) {
          h[c] += w[c];
          n[c] = static_cast<uint8_t>(std::min(255, n[c] + occurs[c]));
        }
      }
    }
  }
  block_results(p, m0, movies, nc, hist, count);
}

using BlockFn = void (*)(const BlockPass&, int32_t, uint32_t*, uint8_t*);

// AVX-512 (NC 32 or 64): a user's weights and member counts of every category are
// built in registers with masked adds, so the rating loop starts at once.
template <int NC>
__attribute__((target("avx512bw"))) void tally_block_avx512(const BlockPass& p, int32_t b,
                                                            uint32_t* hist, uint8_t* count) {
  static_assert(NC == 32 || NC == 64);
  constexpr int V = NC / 16;
  const auto [m0, movies] = start_block(p, b, NC, hist, count);
  const uint16_t* um = p.lists.UMOVIE.data() - 1;
  const uint8_t* us = p.lists.USTARS.data() - 1;
  const __m512i one = _mm512_set1_epi8(1);
  BlockMembers users(p, b);
  int32_t u;
  uint32_t j0, j1;
  while (users.next(u, j0, j1)) {
    __m512i w[V];
    for (int v = 0; v < V; ++v) w[v] = _mm512_setzero_si512();
    __m512i occurs = _mm512_setzero_si512();
    for (int32_t k = p.ms.first[u]; k < p.ms.first[u + 1]; ++k) {
      const unsigned c = p.ms.cat[k];
      const __m512i add = _mm512_set1_epi32(static_cast<int>(p.ms.weight[k]));
      const __mmask16 lane = static_cast<__mmask16>(1u << (c & 15));
      for (int v = 0; v < V; ++v)
        w[v] = _mm512_mask_add_epi32(w[v], (c >> 4) == static_cast<unsigned>(v) ? lane : 0, w[v], add);
      occurs = _mm512_mask_adds_epu8(occurs, __mmask64{1} << c, occurs, one);
    }
    for (uint32_t j = j0; j < j1; ++j) {
      uint32_t* h = hist + (static_cast<std::size_t>(um[j] - m0) * 5 + us[j] - 1) * NC;
      uint8_t* n = count + static_cast<std::size_t>(um[j] - m0) * NC;
      for (int v = 0; v < V; ++v)
        _mm512_storeu_si512(h + 16 * v, _mm512_add_epi32(_mm512_loadu_si512(h + 16 * v), w[v]));
      if constexpr (NC == 32) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(n),
                            _mm256_adds_epu8(t, _mm512_castsi512_si256(occurs)));
      } else {
        _mm512_storeu_si512(n, _mm512_adds_epu8(_mm512_loadu_si512(n), occurs));
      }
    }
  }
  block_results(p, m0, movies, NC, hist, count);
}
template <int NC>
__attribute__((target("avx2"))) void tally_block_avx2(const BlockPass& p, int32_t b,
                                                      uint32_t* hist, uint8_t* count) {
  tally_block<NC>(p, b, hist, count);
}
template <int NC>
void tally_block_plain(const BlockPass& p, int32_t b, uint32_t* hist, uint8_t* count) {
  tally_block<NC>(p, b, hist, count);
}

template <int NC>
BlockFn block_kernel() {
  return kernel_for<BlockFn>(Kernel::best, tally_block_avx512<NC>, tally_block_avx2<NC>,
                             tally_block_plain<NC>);
}

// The tallies of every category: the blocks in parallel.
Tally tally_all(const RatingLists& lists, const MovieBlocks& blocks, const Model& model,
                MemberWeight weight, int32_t prevtwice, const std::vector<int32_t>& rows) {
  const int32_t ncat = model.NCAT;
  const Memberships ms = memberships(model, lists.NUSERS, weight, prevtwice, rows);
  Tally out;
  out.stride = lists.NMOVIES + 1;
  out.best.assign(static_cast<std::size_t>(ncat) * out.stride, 0);
  out.count.assign(static_cast<std::size_t>(ncat) * out.stride, 0);
  const BlockPass p{lists, blocks, ms, ncat, out};
  const BlockFn kernel = ncat == 32   ? block_kernel<32>()
                         : ncat == 64 ? block_kernel<64>()
                                      : tally_block_plain<0>;
  const std::size_t movies = static_cast<std::size_t>(blocks.per_block);
  std::vector<std::vector<uint32_t>> hist(rl::worker_count());
  std::vector<std::vector<uint8_t>> count(rl::worker_count());
  rl::parallel_for(0, blocks.blocks - 1, 1, [&](int64_t first, int64_t last, int worker) {
    hist[worker].resize(movies * 5 * ncat);
    count[worker].resize(movies * ncat);
    for (int64_t b = first; b <= last; ++b)
      kernel(p, static_cast<int32_t>(b), hist[worker].data(), count[worker].data());
  });
  return out;
}

// The carried counts applied in category order: a movie's bin score is set where the
// count reaches past mincount.
void apply_tally(Model& model, int32_t nmovies, int32_t c, int32_t mincount, const Tally& t) {
  const uint8_t* count = t.count.data() + (c - 1) * t.stride;
  const uint8_t* best = t.best.data() + (c - 1) * t.stride;
  for (int32_t m = 1; m <= nmovies; ++m) {
    model.MCOUNT(m) += count[m];
    if (model.MCOUNT(m) > mincount) {
      model.BINSCORE(c, m) = best[m];
      model.MCOUNT(m) = 0;
    }
  }
}

}  // namespace

MovieBlocks::MovieBlocks(const RatingLists& lists, int32_t ncat) {
  per_block = static_cast<int32_t>(std::max<std::size_t>(
      64, block_bytes / (static_cast<std::size_t>(std::max(ncat, 1)) * (5 * 4 + 1))));
  blocks = std::max<int32_t>(1, (lists.NMOVIES + per_block - 1) / per_block);
  cut.resize(static_cast<std::size_t>(lists.NUSERS) * (blocks + 1));
  for (int32_t u = 1; u <= lists.NUSERS; ++u) {
    const uint32_t first = lists.first(u), last = lists.last(u);
    uint32_t j = first;
    for (int32_t b = 0; b <= blocks; ++b) {
      const int64_t start = 1 + static_cast<int64_t>(b) * per_block;  // first movie of block b
      while (j <= last && lists.UMOVIE(j) < start) ++j;
      cut[static_cast<std::size_t>(b) * lists.NUSERS + (u - 1)] = static_cast<uint16_t>(j - first);
    }
  }
}

int32_t member_weight(MemberWeight rule, int32_t prevtwice, int32_t s) {
  switch (rule) {
    case MemberWeight::none:
    case MemberWeight::one:
      return 1;
    case MemberWeight::prevtwice:
      return prevtwice - s;
    case MemberWeight::quartic: {
      // s x s as a 32-bit product.
      const int32_t ss =
          static_cast<int32_t>(static_cast<uint32_t>(s) * static_cast<uint32_t>(s));
      const long double t = (6250000 - static_cast<long double>(ss)) / 10000.0L;
      return rl::round_to_int(t * t / 100.0L);
    }
  }
  return 1;
}

void score_bins(const RatingLists& lists, const MovieBlocks& blocks, Model& model, int32_t c,
                MemberWeight weight, int32_t prevtwice, int32_t mincount, int32_t rows) {
  std::vector<int32_t> only(model.NCAT + 1, 0);
  only[c] = rows;
  const Tally t = tally_all(lists, blocks, model, weight, prevtwice, only);
  apply_tally(model, lists.NMOVIES, c, mincount, t);
}

void score_bins_all(const RatingLists& lists, const MovieBlocks& blocks, Model& model,
                    MemberWeight weight, int32_t prevtwice, int32_t mincount,
                    const std::vector<int32_t>& rows) {
  const Tally t = tally_all(lists, blocks, model, weight, prevtwice, rows);
  for (int32_t c = 1; c <= model.NCAT; ++c) apply_tally(model, lists.NMOVIES, c, mincount, t);
}

}  // namespace cb
