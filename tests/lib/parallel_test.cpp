/*
 * Checks the worker helpers: parallel_for hands a callback inclusive index ranges of a fixed chunk
 * size with a worker number, parallel_split hands out at most one range per worker, and WorkAhead
 * computes items ahead of an in-order consumer that waits for each one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "parallel.h"

// Every index is visited exactly once, in chunks of the stated size, by workers
// numbered below worker_count(); run also with RATINGLAB_THREADS=1 (see CMakeLists).
TEST(Parallel, ForVisitsEveryIndexOnceInFixedChunks) {
  for (int64_t chunk : {1, 3, 64, 1000}) {
    std::vector<std::atomic<int>> seen(1000);
    std::atomic<bool> bad_chunk{false}, bad_worker{false};
    rl::parallel_for(1, 999, chunk, [&](int64_t a, int64_t b, int worker) {
      // Chunks start at 1, 1 + chunk, and so on, and only the last, ending at 999, may be shorter:
      // chunk 64 gives 15 full chunks up to 960, then 961..999.
      if ((a - 1) % chunk != 0 || (b != 999 && b - a + 1 != chunk)) bad_chunk = true;
      if (worker < 0 || worker >= rl::worker_count()) bad_worker = true;
      for (int64_t i = a; i <= b; ++i) ++seen[i];
    });
    EXPECT_EQ(seen[0], 0);
    for (int i = 1; i < 1000; ++i) ASSERT_EQ(seen[i], 1) << "index " << i << " chunk " << chunk;
    EXPECT_FALSE(bad_chunk);
    EXPECT_FALSE(bad_worker);
  }
  int calls = 0;
  // A range whose first index is above its last makes no call.
  rl::parallel_for(5, 4, 1, [&](int64_t, int64_t, int) { ++calls; });
  rl::parallel_split(5, 4, [&](int64_t, int64_t, int) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(Parallel, SplitGivesAtMostOneChunkPerWorker) {
  std::atomic<int> chunks{0};
  std::vector<std::atomic<int>> seen(10);
  rl::parallel_split(0, 9, [&](int64_t a, int64_t b, int) {
    ++chunks;
    for (int64_t i = a; i <= b; ++i) ++seen[i];
  });
  EXPECT_LE(chunks, rl::worker_count());
  for (auto& s : seen) EXPECT_EQ(s, 1);
}

TEST(Parallel, WorkAheadDeliversItemsInOrder) {
  std::vector<int> value(200, 0);
  rl::WorkAhead ahead;
  ahead.start(200, [&](int64_t i) { value[i] = static_cast<int>(i * i); });
  long long sum = 0;
  for (int i = 0; i < 200; ++i) {
    ahead.wait(i);
    ASSERT_EQ(value[i], i * i);
    sum += value[i];
  }
  ahead.finish();
  // Sum of squares 0..199: 199 × 200 × 399 / 6 = 2646700.
  EXPECT_EQ(sum, 2646700);
}
