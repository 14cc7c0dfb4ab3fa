#pragma once
// The end of the process as long waits see it: raised once (first thing when
// the core goes, and on the program's exit path), never lowered. A wait that
// may outlast the program (a window that never reports, an idle timer, a
// child process) waits through this signal, or subscribes to it, so that the
// end of the core never waits for the wait.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace zelt {

class ShutdownSignal {
  struct Shared;

 public:
  ShutdownSignal();
  ShutdownSignal(const ShutdownSignal&) = delete;
  ShutdownSignal& operator=(const ShutdownSignal&) = delete;

  // Raises the signal: every wait ends and every subscriber is called once, on
  // this thread. Later calls do nothing.
  void raise();
  bool raised() const;

  // Waits until the signal is raised, `done` holds, or the time is up; true
  // when it ended early (raised or done). `done` is checked with the signal's
  // own lock held: it may only read (an atomic, a short copy). Whoever makes
  // `done` true calls `wake()`.
  bool wait_for(std::chrono::steady_clock::duration limit, const std::function<bool()>& done = {});
  // Lets every waiter check its `done` again.
  void wake();

  // Calls `on_raise` when the signal is raised (at once, on this thread, when
  // it already is) until the subscription is dropped. A subscription may
  // outlive the signal.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription();
    void reset();

   private:
    friend class ShutdownSignal;
    Subscription(std::weak_ptr<Shared> shared, std::uint64_t id) : shared_(std::move(shared)), id_(id) {}
    std::weak_ptr<Shared> shared_;
    std::uint64_t id_ = 0;
  };
  [[nodiscard]] Subscription subscribe(std::function<void()> on_raise);

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace zelt
