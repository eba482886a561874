/*
 * Fixes the worker count once, from a tool's limit, the hardware concurrency and
 * RATINGLAB_THREADS, and runs work on that many threads. parallel_for hands out chunk indices
 * through one atomic counter, with the calling thread as worker 0 and the others joined before it
 * returns. parallel_split only picks a chunk size that gives one chunk per worker. WorkAhead keeps
 * its own threads, which claim items under a mutex and flag each finished one, while the consumer
 * blocks on a condition variable for the item it needs.
 */
#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "fail.h"

namespace rl {

namespace {

// Read only while worker_count() is first computed, so limit_workers must come before that call to
// have any effect.
int g_most = 0;  // a tool's own limit (limit_workers), 0 for none

// The count RATINGLAB_THREADS gives, or 0 when it is unset or not 1..1024 (then one
// warning says that `instead` workers are used).
int workers_given(int instead) {
  const char* given = std::getenv("RATINGLAB_THREADS");
  if (!given || !*given) return 0;
  char* end = nullptr;
  long v = std::strtol(given, &end, 10);
  if (*end == '\0' && v >= 1 && v <= 1024) return static_cast<int>(v);
  warn(std::string("RATINGLAB_THREADS=\"") + given +
       "\" is not a whole number from 1 to 1024; using " + std::to_string(instead) + " workers");
  return 0;
}

int workers_from_environment() {
  unsigned hardware = std::thread::hardware_concurrency();
  // More than the cores is allowed: results never depend on the count.
  const int n = g_most > 0 ? g_most : hardware == 0 ? 1 : static_cast<int>(hardware);
  const int given = workers_given(n);
  // With a limit of 4, RATINGLAB_THREADS=16 gives 4 and RATINGLAB_THREADS=2 gives 2; without a
  // limit the variable's count is used even above the core count.
  return given == 0 ? n : g_most > 0 ? std::min(given, g_most) : given;
}

}  // namespace

void limit_workers(int most) { g_most = most; }

int worker_count() {
  static const int n = workers_from_environment();
  return n;
}

void parallel_for(int64_t first, int64_t last, int64_t chunk,
                  const std::function<void(int64_t, int64_t, int)>& fn) {
  if (last < first) return;
  if (chunk < 1) chunk = 1;
  // For 0..9 in chunks of 4: 9 / 4 + 1 = 3 chunks, namely 0..3, 4..7 and 8..9.
  const int64_t chunks = (last - first) / chunk + 1;
  const int workers = static_cast<int>(std::min<int64_t>(worker_count(), chunks));
  if (workers <= 1) {
    for (int64_t a = first; a <= last; a += chunk) fn(a, std::min(last, a + chunk - 1), 0);
    return;
  }
  std::atomic<int64_t> next{0};
  auto work = [&](int worker) {
    // Each chunk index goes to exactly one worker; which worker takes it depends on timing.
    for (int64_t k; (k = next.fetch_add(1)) < chunks;) {
      int64_t a = first + k * chunk;
      fn(a, std::min(last, a + chunk - 1), worker);
    }
  };
  std::vector<std::thread> pool;
  for (int w = 1; w < workers; ++w) pool.emplace_back(work, w);
  work(0);
  for (auto& t : pool) t.join();
}

void parallel_split(int64_t first, int64_t last,
                    const std::function<void(int64_t, int64_t, int)>& fn) {
  if (last < first) return;
  const int64_t n = last - first + 1;
  const int64_t workers = std::min<int64_t>(worker_count(), n);
  // The chunk size is rounded up: 10 indices on 4 workers give chunks of 3, so the chunks hold 3,
  // 3, 3 and 1.
  parallel_for(first, last, (n + workers - 1) / workers, fn);
}

void WorkAhead::start(int64_t count, std::function<void(int64_t)> item) {
  // Joins any previous run's threads before item_ and done_ are replaced under them.
  finish();
  item_ = std::move(item);
  count_ = count;
  next_ = 0;
  done_.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0);
  const int workers = worker_count();
  if (workers <= 1) return;
  for (int w = 0; w < workers; ++w) workers_.emplace_back([this] { run_worker(); });
}

void WorkAhead::run_worker() {
  for (;;) {
    int64_t i;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (next_ >= count_) return;
      i = next_++;
    }
    item_(i);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_[static_cast<std::size_t>(i)] = 1;
    }
    finished_.notify_all();
  }
}

void WorkAhead::wait(int64_t i) {
  if (i < 0 || i >= count_) return;
  if (workers_.empty()) {
    // No workers: compute every item up to i here, in order.
    while (next_ <= i) {
      item_(next_);
      done_[static_cast<std::size_t>(next_)] = 1;
      ++next_;
    }
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is checked under the lock, so an item that finished before this call returns at
  // once.
  finished_.wait(lock, [&] { return done_[static_cast<std::size_t>(i)] != 0; });
}

void WorkAhead::finish() {
  if (workers_.empty()) {
    // Unstarted items are never needed once the consumer stops asking.
    count_ = 0;
    return;
  }
  for (auto& w : workers_) w.join();
  workers_.clear();
  count_ = 0;
}

}  // namespace rl
