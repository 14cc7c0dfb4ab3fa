#include "shell/main_queue.h"

namespace zelt::shell {

struct MainQueue::Source {
  GSource base;
  MainQueue* queue;
};

gboolean MainQueue::prepare(GSource* source, gint* timeout) {
  *timeout = -1;
  return reinterpret_cast<Source*>(source)->queue->has_jobs_.load(std::memory_order_acquire);
}

gboolean MainQueue::check(GSource* source) {
  return reinterpret_cast<Source*>(source)->queue->has_jobs_.load(std::memory_order_acquire);
}

gboolean MainQueue::dispatch(GSource* source, GSourceFunc, gpointer) {
  reinterpret_cast<Source*>(source)->queue->drain();
  return G_SOURCE_CONTINUE;
}

void MainQueue::post(std::function<void()> job) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (!source_) {
      static GSourceFuncs funcs = {&MainQueue::prepare, &MainQueue::check, &MainQueue::dispatch, nullptr, nullptr,
                                   nullptr};
      source_ = g_source_new(&funcs, sizeof(Source));
      reinterpret_cast<Source*>(source_)->queue = this;
      g_source_set_name(source_, "zelt main queue");
      g_source_attach(source_, nullptr);
    }
    jobs_.push_back(std::move(job));
    wake = !has_jobs_.exchange(true, std::memory_order_acq_rel);
  }
  // A job already waiting has woken the loop; the source sees this one in the same turn.
  if (wake) g_main_context_wakeup(g_source_get_context(source_));
}

// Only the jobs queued when the turn began: one that posts again waits for the
// next turn, so the loop's drawing and input still get their turns between.
void MainQueue::drain() {
  std::deque<std::function<void()>> turn;
  {
    std::lock_guard lock(mutex_);
    turn.swap(jobs_);
    has_jobs_.store(false, std::memory_order_release);
  }
  for (auto& job : turn) job();
}

MainQueue& main_queue() {
  static MainQueue queue;
  return queue;
}

}  // namespace zelt::shell
