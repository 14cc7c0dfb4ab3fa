#pragma once
// A request to stop one piece of work, raised from another thread. Raising
// leaves a pending notice, so work that is not waiting at that moment still
// sees it at its next wait; whoever waits can register a wake-up that ends
// the wait at once.
#include <atomic>
#include <functional>
#include <mutex>

namespace zelt {

class CancelSignal {
 public:
  // Raising twice is raising once.
  void raise();
  bool raised() const { return raised_.load(); }

  // While a wait is under way: `wake` is called on each raise (from the
  // raising thread), and at once when the signal is already raised.
  void set_wake(std::function<void()> wake);
  // Ends the wait: no wake-up is called after this returns.
  void clear_wake();

 private:
  std::atomic<bool> raised_{false};
  std::mutex mutex_;
  std::function<void()> wake_;
};

}  // namespace zelt
