/*
 * Parses a list file's user lines once to collect (raw user, movie) pairs, then resolves them on
 * the workers in chunks into Lookup results. The caller's own pass asks find for its i-th pair and
 * gets the stored result only when the pair matches; otherwise find redoes the lookup directly.
 */
#include "lookups_ahead.h"

#include "dataset.h"
#include "fields.h"
#include "line_cursor.h"
#include "parallel.h"

namespace {

// A lookup is a few cache misses: chunks of this many keep the hand-out cheap.
constexpr int64_t lookups_a_chunk = 16384;

// The star is read only when find_rating gives a nonzero position, so a pair without a rating
// keeps star 0.
Lookup look_up(const UserTables& u, int32_t raw, int32_t movie) {
  Lookup l;
  l.short_user = u.SHORTID(raw);
  l.at = static_cast<int32_t>(find_rating(u, l.short_user, movie));
  if (l.at != 0) l.star = u.ratings.USTARS(l.at);
  return l;
}

}  // namespace

LookupsAhead::LookupsAhead(std::string_view text, const UserTables& u) : u_(u) {
  rl::LineCursor c(text);
  std::string_view l;
  int64_t movie = 0, raw = 0;
  while (c.next(l)) {
    // A malformed line ends collection instead of failing: the caller's pass reports it, and find
    // falls back to a direct lookup for any index past pairs_.
    if (!l.empty() && l.back() == ':') {
      if (!rl::parse_digits(l.substr(0, l.size() - 1), movie) || movie < 1 ||
          movie > rl::full_movies)
        break;
      continue;
    }
    // Only the digits before the first comma count, so both "USER" and "USER,DATE" lines fit. A
    // user line before any movie line also ends collection.
    if (movie == 0 || !rl::parse_digits(l.substr(0, l.find(',')), raw) || raw < 1 ||
        raw > rl::max_raw_user)
      break;
    pairs_.push_back({static_cast<int32_t>(raw), static_cast<int32_t>(movie)});
  }
  found_.resize(pairs_.size());
  rl::parallel_for(0, static_cast<int64_t>(pairs_.size()) - 1, lookups_a_chunk,
                   [&](int64_t a, int64_t b, int) {
                     for (int64_t i = a; i <= b; ++i)
                       found_[i] = look_up(u, pairs_[i].raw, pairs_[i].movie);
                   });
}

// A mismatched pair costs one direct lookup, never a wrong answer.
Lookup LookupsAhead::find(std::size_t i, int32_t raw, int32_t movie) const {
  if (i < pairs_.size() && pairs_[i].raw == raw && pairs_[i].movie == movie) return found_[i];
  return look_up(u_, raw, movie);
}
