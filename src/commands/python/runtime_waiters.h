#pragma once
// The open waits of the calculations: one-shot completions under a key (a run
// token, "ready:" or "alive:" and a window label). The window's navigation
// filter completes them from the main thread; whoever waits holds the future.
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace zelt {
class ShutdownSignal;
}

namespace zelt::python {

// What a completion carries: the page's message text, or an error text.
struct RunOutcome {
  bool failed = false;
  std::string text;
  static RunOutcome message(std::string text) { return {false, std::move(text)}; }
  static RunOutcome error(std::string text) { return {true, std::move(text)}; }
};

class RuntimeWaiters {
 public:
  // A new waiter under the key; an earlier one under the same key is dropped.
  std::future<RunOutcome> add(const std::string& key);
  // Takes the waiter out and completes it; no waiter (or nobody waiting any
  // more): the outcome is dropped.
  void finish(const std::string& key, RunOutcome outcome);
  // Drops the waiter: its future ends without an outcome.
  void remove(const std::string& key);
  bool has(const std::string& key);

 private:
  std::mutex mutex_;
  std::map<std::string, std::promise<RunOutcome>> waiters_;
};

// Waits up to `limit` for the waiter's outcome. None when the time passed,
// the waiter was dropped, or the core is shutting down (which drops it).
std::optional<RunOutcome> wait_for_outcome(RuntimeWaiters& waiters, ShutdownSignal& shutdown,
                                           const std::string& key, std::future<RunOutcome>& future,
                                           std::chrono::milliseconds limit);

}  // namespace zelt::python
