// The builder's one random source: uniform values in [0, 1), seeded once per run.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace cb {

struct Random {
  std::mt19937_64 source;

  void seed(uint64_t value) { source.seed(value); }
  // From the clock; the environment variable RATINGLAB_SEED fixes it, which makes
  // a run repeatable.
  void seed_for_run();
  // floor(r x k) + 1 for a fresh uniform r in [0, 1): an integer in 1..k.
  int32_t draw(int32_t k) {
    const double r = static_cast<double>(source() >> 11) * 0x1.0p-53;
    return static_cast<int32_t>(std::floor(static_cast<long double>(r) * k)) + 1;
  }
};

}  // namespace cb
