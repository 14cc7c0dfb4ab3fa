/*
 * Matches completions to waits through promises in a map guarded by one mutex. A wait starts with
 * add, and its future ends either with the value set by finish or broken when the promise is
 * destroyed. wait_for_outcome turns that broken state into none.
 */
#include "commands/python/runtime_waiters.h"

#include "core/shutdown_signal.h"

namespace zelt::python {

std::future<RunOutcome> RuntimeWaiters::add(const std::string& key) {
  std::promise<RunOutcome> waiter;
  auto future = waiter.get_future();
  std::promise<RunOutcome> earlier;
  {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = waiters_.try_emplace(key);
    if (!inserted) earlier = std::move(it->second);
    it->second = std::move(waiter);
  }
  return future;  // `earlier` goes here, outside the lock: its waiter sees no outcome
}

void RuntimeWaiters::finish(const std::string& key, RunOutcome outcome) {
  std::optional<std::promise<RunOutcome>> waiter;
  {
    std::lock_guard lock(mutex_);
    auto it = waiters_.find(key);
    if (it == waiters_.end()) return;
    // Taken out under the lock, so of two calls for one waiter only the first finds the promise.
    waiter.emplace(std::move(it->second));
    waiters_.erase(it);
  }
  // Set after the lock is released, so the woken thread can call remove without blocking on it.
  waiter->set_value(std::move(outcome));
}

void RuntimeWaiters::remove(const std::string& key) {
  // Declared before the lock, so it is destroyed after the unlock and the future breaks outside
  // it.
  std::optional<std::promise<RunOutcome>> dropped;
  std::lock_guard lock(mutex_);
  auto it = waiters_.find(key);
  if (it == waiters_.end()) return;
  dropped.emplace(std::move(it->second));
  waiters_.erase(it);
}

bool RuntimeWaiters::has(const std::string& key) {
  std::lock_guard lock(mutex_);
  return waiters_.count(key) > 0;
}

std::optional<RunOutcome> wait_for_outcome(RuntimeWaiters& waiters, ShutdownSignal& shutdown,
                                           const std::string& key, std::future<RunOutcome>& future,
                                           std::chrono::milliseconds limit) {
  // The end of the core drops the waiter, which ends this wait at once.
  auto subscription = shutdown.subscribe([&] { waiters.remove(key); });
  if (future.wait_for(limit) != std::future_status::ready) return std::nullopt;
  // A dropped waiter also makes the future ready; get then throws broken_promise.
  try {
    return future.get();
  } catch (const std::future_error&) {
    return std::nullopt;
  }
}

}  // namespace zelt::python
