#pragma once
// A window host that records the closes and destroys the desktop code asks
// for, so tests can wait for the close that ends a held window.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/final_sync.h"

namespace zelt::testing {

class RecordingWindowHost : public desktop::WindowHost {
 public:
  explicit RecordingWindowHost(std::vector<std::string> labels = {"main"}) : labels_(std::move(labels)) {}
  void request_close(const std::string& label) override {
    std::lock_guard lock(mutex_);
    closes_.push_back(label);
    cv_.notify_all();
  }
  void destroy(const std::string& label) override {
    std::lock_guard lock(mutex_);
    destroyed_.push_back(label);
    labels_.erase(std::remove(labels_.begin(), labels_.end(), label), labels_.end());
  }
  std::vector<std::string> labels() const override {
    std::lock_guard lock(mutex_);
    return labels_;
  }
  bool wait_close(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, limit, [&] { return !closes_.empty(); });
  }
  std::vector<std::string> closes() const {
    std::lock_guard lock(mutex_);
    return closes_;
  }
  std::vector<std::string> destroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> labels_;
  std::vector<std::string> closes_;
  std::vector<std::string> destroyed_;
};

}  // namespace zelt::testing
