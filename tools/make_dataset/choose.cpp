#include "choose.h"

#include <algorithm>
#include <cmath>

#include "model.h"
#include "parallel.h"
#include "rng.h"

namespace gen {

namespace {

constexpr double TASTE_PULL = 0.8;  // users pick movies of groups they like more often
constexpr uint32_t CHUNK_USERS = 2048;
constexpr uint32_t HEAVY_USER = MOVIES / 8;  // above this, draw by sorted keys

// Walker's alias table over the movies, one per taste group.
struct Alias {
  std::vector<uint64_t> threshold;  // keep the slot when the low 32 bits are below this
  std::vector<uint16_t> other;
};

// Each taste group's movie weights (popularity tilted by the group's affinities) and
// their alias table.
struct TasteDraws {
  std::vector<double> weight[USER_GROUPS];
  Alias alias[USER_GROUPS];
};

void build_alias(Alias& a, const std::vector<double>& weight) {
  uint32_t n = static_cast<uint32_t>(weight.size());
  double sum = 0;
  for (double w : weight) sum += w;
  std::vector<double> scaled(n);
  std::vector<uint32_t> small, large;
  for (uint32_t i = 0; i < n; ++i) {
    scaled[i] = weight[i] * n / sum;
    (scaled[i] < 1.0 ? small : large).push_back(i);
  }
  a.threshold.assign(n, 1ULL << 32);
  a.other.assign(n, 0);
  for (uint32_t i = 0; i < n; ++i) a.other[i] = static_cast<uint16_t>(i);
  while (!small.empty() && !large.empty()) {
    uint32_t s = small.back(), l = large.back();
    small.pop_back();
    a.threshold[s] = static_cast<uint64_t>(scaled[s] * 4294967296.0);
    a.other[s] = static_cast<uint16_t>(l);
    scaled[l] -= 1.0 - scaled[s];
    if (scaled[l] < 1.0) {
      large.pop_back();
      small.push_back(l);
    }
  }
}

inline uint32_t draw(const Alias& a, Rng& r) {
  uint64_t x = r.next();
  uint32_t i = static_cast<uint32_t>(((x >> 32) * MOVIES) >> 32);
  return (x & 0xffffffffULL) < a.threshold[i] ? i : a.other[i];
}

// Per-worker scratch of the choosing pass.
struct Scratch {
  std::vector<uint64_t> taken = std::vector<uint64_t>(MOVIES / 64 + 1, 0);
  std::vector<std::pair<double, uint16_t>> keys;
};

// n distinct movies for the user, drawn without replacement by taste-weighted
// popularity, written to out.
void choose_for_user(const Model& md, const TasteDraws& draws, uint32_t user, Scratch& s,
                     uint16_t* out) {
  uint32_t n = md.USER_RATINGS[user];
  uint32_t g = md.USER_GROUP[user];
  Rng r = stream(md.set.seed, K_CHOOSE, user);
  if (n <= HEAVY_USER) {
    const Alias& a = draws.alias[g];
    for (uint32_t k = 0; k < n;) {
      uint32_t m = draw(a, r);
      uint64_t bit = 1ULL << (m & 63);
      if (s.taken[m >> 6] & bit) continue;
      s.taken[m >> 6] |= bit;
      out[k++] = static_cast<uint16_t>(m);
    }
    for (uint32_t k = 0; k < n; ++k) s.taken[out[k] >> 6] = 0;
    return;
  }
  // Exponential keys: the n smallest are a weighted draw without replacement, the same
  // law as repeated drawing, at a cost that does not grow with rejections.
  const std::vector<double>& w = draws.weight[g];
  s.keys.resize(MOVIES);
  for (uint32_t m = 0; m < MOVIES; ++m) s.keys[m] = {-std::log(r.open_uniform()) / w[m], static_cast<uint16_t>(m)};
  std::nth_element(s.keys.begin(), s.keys.begin() + (n - 1), s.keys.end());
  for (uint32_t k = 0; k < n; ++k) out[k] = s.keys[k].second;
}

void make_taste_draws(const Model& md, TasteDraws& draws) {
  for (uint32_t g = 0; g < USER_GROUPS; ++g) {
    draws.weight[g].resize(MOVIES);
    for (uint32_t m = 0; m < MOVIES; ++m)
      draws.weight[g][m] = md.MOVIE_WEIGHT[m] * std::exp(TASTE_PULL * md.AFFINITY[g][md.MOVIE_GROUP[m]]);
    build_alias(draws.alias[g], draws.weight[g]);
  }
}

// The users in chunks of a fixed size, so that the counts do not depend on the workers.
struct UserChunks {
  uint32_t users = 0, chunks = 0;
  std::vector<uint32_t> first;        // user-major offsets [0..users]
  std::vector<uint16_t> user_movies;  // the movies of each user, user-major
  std::vector<uint32_t> count;        // [chunk][movie]: ratings, then write positions
};

// Every user's movies, and how many each chunk gives each movie.
void choose_per_chunk(const Model& md, UserChunks& uc) {
  TasteDraws draws;
  make_taste_draws(md, draws);
  uc.users = static_cast<uint32_t>(md.set.users);
  uc.first.assign(uc.users + 1, 0);
  for (uint32_t u = 0; u < uc.users; ++u) uc.first[u + 1] = uc.first[u] + md.USER_RATINGS[u];
  uc.user_movies.resize(md.set.ratings);
  uc.chunks = (uc.users + CHUNK_USERS - 1) / CHUNK_USERS;
  uc.count.assign(static_cast<size_t>(uc.chunks) * MOVIES, 0);
  std::vector<Scratch> scratch(static_cast<size_t>(rl::worker_count()));
  rl::parallel_for(0, static_cast<int64_t>(uc.chunks) - 1, 1, [&](int64_t c, int64_t, int worker) {
    uint32_t* count = &uc.count[static_cast<size_t>(c) * MOVIES];
    uint32_t end = std::min(uc.users, static_cast<uint32_t>(c + 1) * CHUNK_USERS);
    for (uint32_t u = static_cast<uint32_t>(c) * CHUNK_USERS; u < end; ++u) {
      uint16_t* out = &uc.user_movies[uc.first[u]];
      choose_for_user(md, draws, u, scratch[static_cast<size_t>(worker)], out);
      for (uint32_t k = 0; k < md.USER_RATINGS[u]; ++k) ++count[out[k]];
    }
  });
}

// Counts become write positions: movie blocks in movie order, chunks in user order
// inside each block, so every block lists its users ascending.
void place_by_movie(Model& md, UserChunks& uc) {
  md.MOVIE_START.assign(MOVIES + 1, 0);
  uint32_t pos = 0;
  for (uint32_t m = 0; m < MOVIES; ++m) {
    md.MOVIE_START[m] = pos;
    for (uint32_t c = 0; c < uc.chunks; ++c) {
      uint32_t& cell = uc.count[static_cast<size_t>(c) * MOVIES + m];
      uint32_t n = cell;
      cell = pos;
      pos += n;
    }
  }
  md.MOVIE_START[MOVIES] = pos;

  md.MOVIE_USERS.assign(md.set.ratings, 0);
  rl::parallel_for(0, static_cast<int64_t>(uc.chunks) - 1, 1, [&](int64_t c, int64_t, int) {
    uint32_t* next = &uc.count[static_cast<size_t>(c) * MOVIES];
    uint32_t end = std::min(uc.users, static_cast<uint32_t>(c + 1) * CHUNK_USERS);
    for (uint32_t u = static_cast<uint32_t>(c) * CHUNK_USERS; u < end; ++u)
      for (uint32_t k = uc.first[u]; k < uc.first[u + 1]; ++k)
        md.MOVIE_USERS[next[uc.user_movies[k]]++] = u;
  });
}

}  // namespace

void choose_movies(Model& md) {
  UserChunks uc;
  choose_per_chunk(md, uc);
  place_by_movie(md, uc);
}

}  // namespace gen
