#pragma once
// A pool of worker threads that grows (up to its maximum) while all workers are
// busy, so a body that waits (a stream, a Python run) never starves the others.
// A worker that runs out of work keeps looking for a moment before it sleeps
// (core/brief_spin.h): the calls of a view come in bursts, and waking a
// sleeping thread costs more than a short statement.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "core/brief_spin.h"

namespace zelt {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t max_threads);
  ~WorkerPool();  // finishes queued work, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void spawn(std::function<void()> job);

  // Whether the calling thread is one of this pool's workers.
  bool runs_here() const;

  // Runs the callable on the pool and waits for its result (exceptions travel
  // back); on one of the pool's own workers it runs in place.
  template <class F>
  auto run(F&& f) -> decltype(f()) {
    if (runs_here()) return f();
    using R = decltype(f());
    auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(f));
    auto future = task->get_future();
    spawn([task] { (*task)(); });
    return get_soon(future);
  }

 private:
  // A worker asleep, woken by its own signal: the pool wakes the one that fell
  // asleep last, whose caches still hold what the previous job used (the
  // connection's statements and pages, for a run of short statements).
  struct Sleeper {
    std::condition_variable wake;
    bool woken = false;
  };

  void worker_loop();
  // Waits a short while without sleeping for work to come; true when some did.
  bool look_for_work();
  void wake_one_sleeper(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::vector<Sleeper*> sleepers_;      // the last one fell asleep last
  std::atomic<std::size_t> queued_{0};  // queue_.size(), readable without the mutex
  std::size_t max_threads_;
  std::size_t looking_ = 0;  // workers looking for work without sleeping
  std::size_t waking_ = 0;   // woken, not yet back at the queue
  std::size_t alive_ = 0;
  std::atomic<bool> stopping_{false};
};

}  // namespace zelt
