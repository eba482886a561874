#include "random.h"

#include <chrono>
#include <cstdlib>

namespace cb {

void Random::seed_for_run() {
  // RATINGLAB_SEED fixes the seed; it exists for tests only.
  if (const char* s = std::getenv("RATINGLAB_SEED"); s && *s) {
    seed(std::strtoull(s, nullptr, 10));
    return;
  }
  seed(static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

}  // namespace cb
