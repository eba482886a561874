#include "write.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "day_number.h"
#include "movie_file_name.h"
#include "parallel.h"
#include "rng.h"
#include "staged_folder.h"

namespace gen {

namespace {

// Raw user id texts, at most 7 digits.
struct IdText {
  char digits[7];
  uint8_t length;
};

// What every movie file shares, and what the movie pass gathers for the list files.
struct Texts {
  const Model& md;
  std::string folder;                         // where the files go, with a final "/"
  std::vector<std::array<char, 10>> DATE;     // "YYYY-MM-DD" of day numbers 0..LAST_DAY
  std::vector<IdText> ID;                     // by user
  std::vector<uint64_t> QUERY_THRESHOLD;      // alias table of the queried users
  std::vector<uint32_t> QUERY_OTHER;
  std::vector<std::string> PROBE, QUERY, ANSWER;  // the lines of each movie
};

inline char* put_uint(char* p, uint32_t v) {
  char tmp[10];
  int n = 0;
  do tmp[n++] = static_cast<char>('0' + v % 10), v /= 10;
  while (v);
  while (n) *p++ = tmp[--n];
  return p;
}

void make_date_texts(Texts& t) {
  t.DATE.resize(LAST_DAY + 1);
  for (int day = 0; day <= LAST_DAY; ++day) rl::date_text(day, t.DATE[day].data());
}

void make_id_texts(Texts& t) {
  t.ID.resize(t.md.set.users);
  for (size_t u = 0; u < t.ID.size(); ++u) {
    char buf[12];
    size_t length = static_cast<size_t>(put_uint(buf, t.md.USER_ID[u]) - buf);  // at most 7 digits
    std::memcpy(t.ID[u].digits, buf, std::min<size_t>(length, 7));
    t.ID[u].length = static_cast<uint8_t>(length);
  }
}

inline char* put_id(const Texts& t, char* p, uint32_t user) {
  std::memcpy(p, t.ID[user].digits, 8);  // may copy past the digits; the slack is overwritten
  return p + t.ID[user].length;
}

// Users for the qualifying queries, weighted by the square root of their activity.
void build_query_alias(Texts& t) {
  uint32_t n = static_cast<uint32_t>(t.md.set.users);
  std::vector<double> w(n);
  double sum = 0;
  for (uint32_t u = 0; u < n; ++u) sum += (w[u] = std::sqrt(static_cast<double>(t.md.USER_RATINGS[u])));
  std::vector<uint32_t> small, large;
  for (uint32_t u = 0; u < n; ++u) {
    w[u] = w[u] * n / sum;
    (w[u] < 1.0 ? small : large).push_back(u);
  }
  t.QUERY_THRESHOLD.assign(n, 1ULL << 32);
  t.QUERY_OTHER.resize(n);
  for (uint32_t u = 0; u < n; ++u) t.QUERY_OTHER[u] = u;
  while (!small.empty() && !large.empty()) {
    uint32_t s = small.back(), l = large.back();
    small.pop_back();
    t.QUERY_THRESHOLD[s] = static_cast<uint64_t>(w[s] * 4294967296.0);
    t.QUERY_OTHER[s] = l;
    w[l] -= 1.0 - w[s];
    if (w[l] < 1.0) {
      large.pop_back();
      small.push_back(l);
    }
  }
}

// Per-worker scratch of the movie pass.
struct Scratch {
  std::vector<char> text;
  std::vector<uint64_t> rated;  // bit per user: rated this movie or already queried
  std::vector<uint32_t> lines;
  std::vector<uint32_t> queries;
};

inline bool test_and_set(std::vector<uint64_t>& bits, uint32_t u) {
  uint64_t bit = 1ULL << (u & 63);
  bool was = bits[u >> 6] & bit;
  bits[u >> 6] |= bit;
  return was;
}

// count distinct users who have not rated the movie, by activity, into s.queries.
void pick_query_users(const Texts& t, uint32_t movie, uint32_t count, Scratch& s) {
  uint32_t users = static_cast<uint32_t>(t.md.set.users);
  Rng r = stream(t.md.set.seed, K_QUERY, movie);
  s.queries.clear();
  uint64_t tries = 64ULL * count + 4096;
  while (s.queries.size() < count && tries-- > 0) {
    uint64_t x = r.next();
    uint32_t i = static_cast<uint32_t>(((x >> 32) * users) >> 32);
    uint32_t u = (x & 0xffffffffULL) < t.QUERY_THRESHOLD[i] ? i : t.QUERY_OTHER[i];
    if (!test_and_set(s.rated, u)) s.queries.push_back(u);
  }
  if (s.queries.size() < count) {
    // Nearly every user rated this movie: take the rest uniformly from those left.
    std::vector<uint32_t> left;
    for (uint32_t u = 0; u < users; ++u)
      if (!(s.rated[u >> 6] >> (u & 63) & 1)) left.push_back(u);
    for (size_t i = 0; s.queries.size() < count; ++i) {
      size_t j = i + r.below(static_cast<uint32_t>(left.size() - i));
      std::swap(left[i], left[j]);
      s.queries.push_back(left[i]);
      test_and_set(s.rated, left[i]);
    }
  }
}

// The movie's file, its lines in random order (as a service log would list them); its
// probe lines gathered on the way.
void write_movie_file(Texts& t, uint32_t m, Scratch& s) {
  const Model& md = t.md;
  uint32_t begin = md.MOVIE_START[m], end = md.MOVIE_START[m + 1], n = end - begin;
  s.lines.assign(md.MOVIE_USERS.begin() + begin, md.MOVIE_USERS.begin() + end);
  Rng r = stream(md.set.seed, K_SHUFFLE, m);
  for (uint32_t i = n; i > 1; --i) std::swap(s.lines[i - 1], s.lines[r.below(i)]);

  s.text.resize(16 + static_cast<size_t>(n) * 24);
  char* p = put_uint(s.text.data(), m + 1);
  *p++ = ':', *p++ = '\n';
  std::string& probe = t.PROBE[m];
  for (uint32_t u : s.lines) {
    p = put_id(t, p, u);
    *p++ = ',';
    *p++ = static_cast<char>('0' + pair_star(md, u, m));
    *p++ = ',';
    std::memcpy(p, t.DATE[pair_day(md, u, m)].data(), 10);
    p += 10;
    *p++ = '\n';
    if (pair_in_probe(md, u, m)) {
      probe.append(t.ID[u].digits, t.ID[u].length);
      probe.push_back('\n');
    }
  }
  std::string name = rl::raw_file_name(t.folder + "training_set/", static_cast<int>(m + 1));
  write_staged_file(name, s.text.data(), static_cast<size_t>(p - s.text.data()));
}

// The movie's qualifying queries and their answers, among the users who did not rate it.
void gather_queries(Texts& t, uint32_t m, Scratch& s) {
  uint32_t count = t.md.QUERY_COUNT[m];
  if (count == 0) return;
  for (uint32_t u : s.lines) test_and_set(s.rated, u);
  pick_query_users(t, m, count, s);
  std::string& q = t.QUERY[m];
  std::string& a = t.ANSWER[m];
  char line[32];
  for (uint32_t u : s.queries) {
    char* e = put_id(t, line, u);
    *e++ = ',';
    q.append(line, e);
    a.append(line, e);
    a.push_back(static_cast<char>('0' + pair_star(t.md, u, m)));
    a.push_back('\n');
    q.append(t.DATE[query_day(t.md, u, m)].data(), 10);
    q.push_back('\n');
  }
  for (uint32_t u : s.lines) s.rated[u >> 6] = 0;
  for (uint32_t u : s.queries) s.rated[u >> 6] = 0;
}

// Every movie on the workers, big movies first so that they finish together. Each movie
// writes only its own file and its own lines, so the bytes do not depend on the workers.
void write_movies(Texts& t) {
  const Model& md = t.md;
  std::vector<uint32_t> order(MOVIES);
  for (uint32_t m = 0; m < MOVIES; ++m) order[m] = m;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return md.MOVIE_START[a + 1] - md.MOVIE_START[a] > md.MOVIE_START[b + 1] - md.MOVIE_START[b];
  });
  std::vector<Scratch> scratch(static_cast<size_t>(rl::worker_count()));
  for (auto& s : scratch) s.rated.assign(md.set.users / 64 + 1, 0);
  rl::parallel_for(0, MOVIES - 1, 1, [&](int64_t i, int64_t, int worker) {
    Scratch& s = scratch[static_cast<size_t>(worker)];
    write_movie_file(t, order[static_cast<size_t>(i)], s);
    gather_queries(t, order[static_cast<size_t>(i)], s);
  });
}

// "N:" and the movie's lines, for the movies that have any, ascending.
void write_list(const Texts& t, const std::string& name, const std::vector<std::string>& per_movie) {
  std::string all;
  size_t size = 0;
  for (auto& text : per_movie) size += text.size() + 8;
  all.reserve(size);
  for (uint32_t m = 0; m < MOVIES; ++m) {
    if (per_movie[m].empty()) continue;
    all.append(std::to_string(m + 1)).append(":\n").append(per_movie[m]);
  }
  write_staged_file(t.folder + name, all.data(), all.size());
}

const char* const WORDS_A[] = {"Silent", "Broken", "Golden", "Last", "Hidden", "Crimson", "Lost",
                               "Wild", "Dark", "Final", "Secret", "Burning", "Frozen", "Distant",
                               "Restless", "Midnight", "Savage", "Quiet", "Electric", "Lonely"};
const char* const WORDS_B[] = {"River", "Summer", "Empire", "Garden", "Road", "Harbor", "Witness",
                               "Stranger", "Kingdom", "Shadow", "Island", "Promise", "Engine",
                               "Orchard", "Frontier", "Letter", "Storm", "Circus", "Canyon", "Signal"};

void write_titles(const Texts& t) {
  std::string all;
  for (uint32_t m = 0; m < MOVIES; ++m) {
    Rng r = stream(t.md.set.seed, K_TITLE, m);
    all.append(std::to_string(m + 1)).push_back(',');
    all.append(std::to_string(t.md.MOVIE_YEAR[m])).push_back(',');
    const char* a = WORDS_A[r.below(20)];
    const char* b = WORDS_B[r.below(20)];
    const char* c = WORDS_B[r.below(20)];
    switch (r.below(6)) {
      case 0: all.append("The ").append(a).append(" ").append(b); break;
      case 1: all.append(b).append(" of the ").append(a).append(" ").append(c); break;
      case 2: all.append(a).append(" ").append(b).append(" ").append(std::to_string(2 + r.below(3))); break;
      case 3: all.append(b).append(", ").append(c); break;  // titles may hold commas
      default: all.append(a).append(" ").append(b); break;
    }
    all.push_back('\n');
  }
  write_staged_file(t.folder + "movie_titles.txt", all.data(), all.size());
}

}  // namespace

uint64_t write_dataset(const Model& md, const std::string& folder) {
  Texts t{md, folder + "/", {}, {}, {}, {}, {}, {}, {}};
  make_date_texts(t);
  make_id_texts(t);
  build_query_alias(t);
  t.PROBE.assign(MOVIES, {});
  t.QUERY.assign(MOVIES, {});
  t.ANSWER.assign(MOVIES, {});

  write_movies(t);
  write_list(t, "probe.txt", t.PROBE);
  write_list(t, "qualifying.txt", t.QUERY);
  write_list(t, "qualifying_answers.txt", t.ANSWER);
  write_titles(t);
  uint64_t probes = 0;
  for (auto& text : t.PROBE) probes += static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
  return probes;
}

}  // namespace gen
