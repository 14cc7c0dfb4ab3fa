#pragma once
// Work on independent items done on several cores ahead of a caller that takes
// the results one by one in the items' order: reading and parsing files while
// the caller writes what each says, in the order it would have read them. At
// most `window` results wait at a time, so memory stays bounded however many
// items there are. A failure of an item travels to the caller at that item's
// turn, as if the caller had done the item itself.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zelt {

template <class T>
class OrderedReadAhead {
 public:
  // `make(i)` gives item i's result; it runs on up to `helpers` threads of
  // its own and on the caller's thread, which does an item itself when no
  // helper has started it yet.
  OrderedReadAhead(std::size_t count, std::size_t window, unsigned helpers, std::function<T(std::size_t)> make)
      : count_(count), window_(window == 0 ? 1 : window), make_(std::move(make)), slots_(window_) {
    for (unsigned i = 0; i < helpers && i < count_; ++i) helpers_.emplace_back([this] { help(); });
  }
  ~OrderedReadAhead() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    space_.notify_all();
    for (auto& helper : helpers_) helper.join();
  }
  OrderedReadAhead(const OrderedReadAhead&) = delete;
  OrderedReadAhead& operator=(const OrderedReadAhead&) = delete;

  // Item `taken_`'s result: the items are taken in order, each once.
  T take_next() {
    std::unique_lock lock(mutex_);
    const std::size_t i = taken_;
    if (next_ <= i) {  // no helper has it: the caller does it
      next_ = i + 1;
      lock.unlock();
      Slot done = run(i);
      lock.lock();
      slots_[i % window_] = std::move(done);
    }
    if (!slots_[i % window_]) {
      caller_waits_ = true;
      filled_.wait(lock, [&] { return slots_[i % window_].has_value(); });
      caller_waits_ = false;
    }
    Slot slot = std::move(slots_[i % window_]);
    slots_[i % window_].reset();
    ++taken_;
    const bool wake_helper = helpers_waiting_ > 0;
    lock.unlock();
    if (wake_helper) space_.notify_one();
    if (slot->failure) std::rethrow_exception(slot->failure);
    return std::move(*slot->value);
  }

 private:
  struct Done {
    std::optional<T> value;
    std::exception_ptr failure;
  };
  using Slot = std::optional<Done>;

  Done run(std::size_t i) {
    Done done;
    try {
      done.value.emplace(make_(i));
    } catch (...) {
      done.failure = std::current_exception();
    }
    return done;
  }

  void help() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!stopping_ && next_ < count_ && next_ >= taken_ + window_) {
        ++helpers_waiting_;
        space_.wait(lock, [&] { return stopping_ || next_ >= count_ || next_ < taken_ + window_; });
        --helpers_waiting_;
      }
      if (stopping_ || next_ >= count_) return;
      const std::size_t i = next_++;
      lock.unlock();
      Done done = run(i);
      lock.lock();
      slots_[i % window_] = std::move(done);
      if (caller_waits_ && i == taken_) filled_.notify_one();
    }
  }

  const std::size_t count_;
  const std::size_t window_;
  const std::function<T(std::size_t)> make_;
  std::mutex mutex_;
  std::condition_variable filled_;  // the caller's item is done
  std::condition_variable space_;   // a slot is free for a helper
  std::vector<Slot> slots_;
  std::size_t next_ = 0;   // the next item to start
  std::size_t taken_ = 0;  // items the caller has taken
  bool caller_waits_ = false;
  std::size_t helpers_waiting_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace zelt
