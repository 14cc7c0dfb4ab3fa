#pragma once
#include <string>

#include "platform/seams.h"

namespace zelt::platform {

// $XDG_DATA_HOME/<identifier>, or ~/.local/share/<identifier>.
class XdgAppPaths : public AppPaths {
 public:
  explicit XdgAppPaths(std::string identifier) : identifier_(std::move(identifier)) {}
  std::filesystem::path app_data_dir() const override;

 private:
  std::string identifier_;
};

// A fixed folder (zeltctl --data-dir, tests).
class FixedAppPaths : public AppPaths {
 public:
  explicit FixedAppPaths(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::filesystem::path app_data_dir() const override { return dir_; }

 private:
  std::filesystem::path dir_;
};

class SystemClock : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

// Drops every event (a core without a window).
class NullEventSink : public EventSink {
 public:
  void emit(std::string_view, const Json&) override {}
  void send_channel(std::uint64_t, const Json&) override {}
};

}  // namespace zelt::platform
