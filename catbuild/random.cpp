/*
 * Seeds the builder's random source once for a run, from RATINGLAB_SEED when it is set and not
 * empty, and otherwise from the high-resolution clock.
 */
#include "random.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "fail.h"

namespace cb {

void Random::seed_for_run() {
  // RATINGLAB_SEED fixes the seed, which makes a run repeatable.
  if (const char* s = std::getenv("RATINGLAB_SEED"); s && *s) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(s, &end, 10);
    // strtoull skips leading blanks and accepts a sign, so the first character must be a digit;
    // any trailing text and any out-of-range value are rejected.
    if (*s < '0' || *s > '9' || *end != '\0' || errno == ERANGE)
      rl::fail_input(std::string("RATINGLAB_SEED is \"") + s +
                     "\"; it must be a whole number from 0 to 18446744073709551615");
    seed(value);
    return;
  }
  seed(static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

}  // namespace cb
