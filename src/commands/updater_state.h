#pragma once
// The release found by the last successful update check, kept for the install
// (process-wide: `core.state<HeldUpdate>()`).
#include <mutex>
#include <optional>
#include <utility>

#include "core/error.h"
#include "platform/updater/release.h"

namespace zelt {

class HeldUpdate {
 public:
  // Runs `f` on the held release under the lock. A holder that fails breaks the
  // state for good, as nothing can tell what it left behind.
  template <class F>
  auto with_lock(F&& f) -> decltype(f(std::declval<std::optional<platform::Release>&>())) {
    std::lock_guard lock(mutex_);
    if (poisoned_) throw AppError::other("update state poisoned");
    try {
      return f(release_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }
  void replace(std::optional<platform::Release> release) {
    with_lock([&](auto& held) { held = std::move(release); });
  }
  std::optional<platform::Release> take() {
    return with_lock([](auto& held) { return std::exchange(held, std::nullopt); });
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  std::optional<platform::Release> release_;
};

}  // namespace zelt
