#pragma once
// GTK and WebKit are used on the main thread only. Work from other threads is
// queued here and run there in the order it was posted.
#include <deque>
#include <functional>
#include <mutex>

namespace zelt::shell {

class MainQueue {
 public:
  // Runs `job` on the main thread, after every job posted before it.
  void post(std::function<void()> job);

 private:
  static int drain(void* self);
  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  bool scheduled_ = false;
};

// The process's queue.
MainQueue& main_queue();
inline void on_main(std::function<void()> job) { main_queue().post(std::move(job)); }

}  // namespace zelt::shell
