/*
 * Keeps the install's flag, byte count and error together under one mutex, so a reader never sees
 * the flag of one install beside the count of another.
 */
#include "commands/python/install_state.h"

#include <utility>

namespace zelt::python {

// Returns a copy, which the caller can read without the lock.
PythonInstallState::Snapshot PythonInstallState::snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool PythonInstallState::try_start() {
  std::lock_guard lock(mutex_);
  if (state_.installing) return false;
  state_ = Snapshot{.installing = true, .done_bytes = 0, .error = std::nullopt};
  return true;
}

void PythonInstallState::add_done_bytes(std::uint64_t count) {
  std::lock_guard lock(mutex_);
  state_.done_bytes += count;
}

void PythonInstallState::finish(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  state_.installing = false;
  state_.error = std::move(error);
}

}  // namespace zelt::python
