#include "core/worker_pool.h"

#include <algorithm>

namespace zelt {

namespace {

// How many of a pool's workers look for work at once before they sleep:
// enough for the next call of a burst to find one awake, few enough that an
// idle pool costs nothing.
constexpr std::size_t kMaxLooking = 1;

thread_local const WorkerPool* current_pool = nullptr;

}  // namespace

WorkerPool::WorkerPool(std::size_t max_threads) : max_threads_(max_threads) {}

WorkerPool::~WorkerPool() {
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    for (Sleeper* sleeper : sleepers_) sleeper->wake.notify_one();
  }
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

bool WorkerPool::runs_here() const { return current_pool == this; }

void WorkerPool::spawn(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  queue_.push_back(std::move(job));
  queued_.store(queue_.size(), std::memory_order_release);
  // A worker that is looking, or was woken, takes a job without more ado: it
  // checks the queue under the mutex before it sleeps.
  if (looking_ + waking_ >= queue_.size()) return;
  if (!sleepers_.empty()) return wake_one_sleeper(lock);
  if (alive_ < max_threads_) {
    ++alive_;
    threads_.emplace_back([this] { worker_loop(); });
  }
}

void WorkerPool::wake_one_sleeper(std::unique_lock<std::mutex>& lock) {
  Sleeper* sleeper = sleepers_.back();
  sleepers_.pop_back();
  sleeper->woken = true;
  ++waking_;
  lock.unlock();
  sleeper->wake.notify_one();
}

bool WorkerPool::look_for_work() {
  return spin_briefly_until(
      [this] { return queued_.load(std::memory_order_acquire) > 0 || stopping_.load(std::memory_order_relaxed); });
}

void WorkerPool::worker_loop() {
  current_pool = this;
  Sleeper me;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty() && !stopping_ && looking_ < kMaxLooking) {
      ++looking_;
      lock.unlock();
      look_for_work();
      lock.lock();
      --looking_;
    }
    while (queue_.empty() && !stopping_) {
      me.woken = false;
      sleepers_.push_back(&me);
      me.wake.wait(lock, [&] { return me.woken || stopping_; });
      if (me.woken)
        --waking_;
      else
        sleepers_.erase(std::find(sleepers_.begin(), sleepers_.end(), &me));
    }
    if (queue_.empty()) {  // stopping, and nothing left to do
      --alive_;
      return;
    }
    auto job = std::move(queue_.front());
    queue_.pop_front();
    queued_.store(queue_.size(), std::memory_order_release);
    // More work than the workers awake will take: another one gets up.
    if (queue_.size() > looking_ + waking_ && !sleepers_.empty()) {
      wake_one_sleeper(lock);
    } else {
      lock.unlock();
    }
    job();
    job = nullptr;  // what the job holds goes before the mutex is taken again
    lock.lock();
  }
}

}  // namespace zelt
