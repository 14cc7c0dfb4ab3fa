#include "shell/main_queue.h"

#include <glib.h>

namespace zelt::shell {

void MainQueue::post(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  if (!scheduled_) {
    scheduled_ = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::drain, this, nullptr);
  }
}

int MainQueue::drain(void* self) {
  auto* queue = static_cast<MainQueue*>(self);
  while (true) {
    std::function<void()> job;
    {
      std::lock_guard lock(queue->mutex_);
      if (queue->jobs_.empty()) {
        queue->scheduled_ = false;
        return G_SOURCE_REMOVE;
      }
      job = std::move(queue->jobs_.front());
      queue->jobs_.pop_front();
    }
    job();
  }
}

MainQueue& main_queue() {
  static MainQueue queue;
  return queue;
}

}  // namespace zelt::shell
