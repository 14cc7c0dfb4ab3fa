#pragma once
// GTK and WebKit are used on the main thread only. Work from other threads is
// queued here and run there in the order it was posted, by one source of the
// main loop that lives as long as the process: a post wakes the loop (when the
// queue was empty) and every job queued by the time it turns runs in that turn.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include <glib.h>

namespace zelt::shell {

class MainQueue {
 public:
  // Runs `job` on the main thread, after every job posted before it.
  void post(std::function<void()> job);

 private:
  struct Source;
  static gboolean prepare(GSource* source, gint* timeout);
  static gboolean check(GSource* source);
  static gboolean dispatch(GSource* source, GSourceFunc, gpointer);
  void drain();

  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  std::atomic<bool> has_jobs_{false};
  GSource* source_ = nullptr;  // attached to the default main context at the first post
};

// The process's queue.
MainQueue& main_queue();
inline void on_main(std::function<void()> job) { main_queue().post(std::move(job)); }

}  // namespace zelt::shell
