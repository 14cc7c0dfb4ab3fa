#pragma once
// A small window manager on the test display, for the tests that need one:
// without it an X server leaves a window's state (maximized, for instance)
// unchanged, since only a window manager grants such requests.
#include <filesystem>
#include <string>

#include <glib.h>

namespace zelt::testing {

class ScopedWindowManager {
 public:
  // Starts jwm with a configuration of its own unless a window manager already runs.
  ScopedWindowManager();
  ~ScopedWindowManager();
  ScopedWindowManager(const ScopedWindowManager&) = delete;
  ScopedWindowManager& operator=(const ScopedWindowManager&) = delete;

  // Whether a window manager answers on the display (ours or one that was there).
  bool running() const;
  // Why none could be started, when none runs.
  const std::string& failure() const { return failure_; }

 private:
  GPid pid_ = 0;
  std::filesystem::path config_;
  std::string failure_;
};

}  // namespace zelt::testing
