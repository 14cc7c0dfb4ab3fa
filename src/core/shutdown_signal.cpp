#include "core/shutdown_signal.h"

#include <utility>

namespace zelt {

struct ShutdownSignal::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  bool raised = false;
  std::uint64_t next_id = 1;
  std::map<std::uint64_t, std::function<void()>> subscribers;
  // Held while subscribers run, so that a dropped subscription is never called after.
  std::recursive_mutex calling;
};

ShutdownSignal::ShutdownSignal() : shared_(std::make_shared<Shared>()) {}

void ShutdownSignal::raise() {
  Shared& s = *shared_;
  std::lock_guard calling(s.calling);
  std::map<std::uint64_t, std::function<void()>> subscribers;
  {
    std::lock_guard lock(s.mutex);
    if (s.raised) return;
    s.raised = true;
    subscribers = s.subscribers;
  }
  s.changed.notify_all();
  for (auto& [id, on_raise] : subscribers) {
    bool still_there;
    {
      std::lock_guard lock(s.mutex);
      still_there = s.subscribers.count(id) > 0;
    }
    if (still_there && on_raise) on_raise();
  }
}

bool ShutdownSignal::raised() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->raised;
}

bool ShutdownSignal::wait_for(std::chrono::steady_clock::duration limit, const std::function<bool()>& done) {
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  return s.changed.wait_for(lock, limit, [&] { return s.raised || (done && done()); });
}

void ShutdownSignal::wake() {
  // Taking the lock orders the change of `done` before the waiters' next check.
  { std::lock_guard lock(shared_->mutex); }
  shared_->changed.notify_all();
}

ShutdownSignal::Subscription ShutdownSignal::subscribe(std::function<void()> on_raise) {
  {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->raised) {
      const std::uint64_t id = shared_->next_id++;
      shared_->subscribers.emplace(id, std::move(on_raise));
      return Subscription(shared_, id);
    }
  }
  if (on_raise) on_raise();
  return Subscription();
}

ShutdownSignal::Subscription& ShutdownSignal::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    reset();
    shared_ = std::move(other.shared_);
    id_ = other.id_;
  }
  return *this;
}

ShutdownSignal::Subscription::~Subscription() { reset(); }

void ShutdownSignal::Subscription::reset() {
  auto shared = std::exchange(shared_, {}).lock();
  if (!shared) return;
  {
    std::lock_guard lock(shared->mutex);
    shared->subscribers.erase(id_);
  }
  // A subscriber being called right now finishes before its owner goes on.
  std::lock_guard calling(shared->calling);
}

}  // namespace zelt
