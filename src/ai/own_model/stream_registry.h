#pragma once
// The answer streams of this process by the front end's request id, so that
// a cancel can reach a running stream, or wait for one that has not started
// yet. One per core (its state); the lock is held only for a lookup, an
// insertion or a removal.
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/cancel_signal.h"

namespace zelt::ai {

class StreamRegistry {
 public:
  // The most ids remembered as cancelled before their stream started.
  static constexpr std::size_t kCancelledEarlyLimit = 64;

  // Registers a starting stream under `id` (replacing an entry of that id).
  // False, and nothing registered, when the id was cancelled before: the id
  // is used up then.
  bool start(const std::string& id, std::shared_ptr<CancelSignal> signal);
  // Removes the entry of `id` if it is still this stream's: a later stream
  // under the same id keeps its own entry, and stays cancellable.
  void forget(const std::string& id, const CancelSignal& signal);
  // Raises the running stream's signal, or remembers the id for a stream yet
  // to start (the oldest forgotten past the limit).
  void cancel(const std::string& id);

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<CancelSignal>> running_;
  std::deque<std::string> cancelled_early_;
};

// A stream's entry for as long as it lives, removed on every way out.
class RunningStream {
 public:
  RunningStream(StreamRegistry& registry, std::string id, std::shared_ptr<CancelSignal> signal)
      : registry_(registry), id_(std::move(id)), signal_(std::move(signal)) {}
  ~RunningStream() { registry_.forget(id_, *signal_); }
  RunningStream(const RunningStream&) = delete;
  RunningStream& operator=(const RunningStream&) = delete;

 private:
  StreamRegistry& registry_;
  std::string id_;
  std::shared_ptr<CancelSignal> signal_;
};

}  // namespace zelt::ai
