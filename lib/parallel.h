// The one way a program of the toolkit uses threads. Work is cut into fixed chunks
// that are handed out in increasing order, so a loop whose chunks write disjoint
// results gives the same bytes whatever the number of workers.
//
// The number of workers is the machine's hardware concurrency, or the number the
// environment variable RATINGLAB_THREADS gives (1 to 1024); with one worker everything
// runs on the calling thread and no thread is started.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rl {

int worker_count();

// A tool's own worker option: `most` workers, or fewer when RATINGLAB_THREADS gives
// fewer. Called before the first worker_count().
void limit_workers(int most);

// fn(a, b, worker) for the chunks a..b of first..last, `chunk` indices each (the last
// one shorter); worker is 0..worker_count()-1, worker 0 being the calling thread, so
// a loop can keep scratch space per worker. Returns when every chunk is done.
void parallel_for(int64_t first, int64_t last, int64_t chunk,
                  const std::function<void(int64_t a, int64_t b, int worker)>& fn);

// first..last cut into one contiguous chunk per worker.
void parallel_split(int64_t first, int64_t last,
                    const std::function<void(int64_t a, int64_t b, int worker)>& fn);

// Items 0..count-1 computed ahead of a consumer that takes them in order: workers
// start item i in increasing order while the calling thread waits for each item it
// needs. With one worker, wait(i) computes the items up to i itself.
class WorkAhead {
public:
  WorkAhead() = default;
  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;
  ~WorkAhead() { finish(); }

  void start(int64_t count, std::function<void(int64_t)> item);
  // Returns once item i is done.
  void wait(int64_t i);
  // Waits for every item and stops the workers.
  void finish();

private:
  void run_worker();

  std::function<void(int64_t)> item_;
  int64_t count_ = 0;
  int64_t next_ = 0;                   // next item to start (guarded by mutex_)
  std::vector<char> done_;             // guarded by mutex_
  std::mutex mutex_;
  std::condition_variable finished_;
  std::vector<std::thread> workers_;
};

}  // namespace rl
