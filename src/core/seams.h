#pragma once
// What the core asks of the machine it runs on. The Linux implementations live
// in src/platform; tests inject their own.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt {
class ShutdownSignal;
}

namespace zelt::platform {

// The per-user application-data directory. Throws std::runtime_error with the
// path service's own description when there is none.
class AppPaths {
 public:
  virtual ~AppPaths() = default;
  virtual std::filesystem::path app_data_dir() const = 0;
  // The folder of resources shipped with the program; none when it cannot be
  // resolved.
  virtual std::optional<std::filesystem::path> resource_dir() const = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Wall time, for stamps and dates; it jumps when the computer's clock is set.
  virtual std::chrono::system_clock::time_point now() const = 0;
  // A reading that never goes back, for durations, intervals and deadlines.
  virtual std::chrono::steady_clock::time_point monotonic_now() const = 0;
  // Waits `limit` of this clock's monotonic time, ending early when `end` is
  // raised (the core is going). True when it ended early.
  virtual bool wait_for(std::chrono::steady_clock::duration limit, ShutdownSignal& end) const = 0;
};

class SystemClock : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
  std::chrono::steady_clock::time_point monotonic_now() const override { return std::chrono::steady_clock::now(); }
  bool wait_for(std::chrono::steady_clock::duration limit, ShutdownSignal& end) const override;
};

// Events and channel messages towards the page.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view event, const Json& payload) = 0;
  // One message on a channel that the page made while showing its load
  // `page_load` (see page_loads). True when the page took it; false once the
  // window is closed, or the page has been loaded anew since: its channels
  // are gone then, and a new page's channel of the same id is another one.
  virtual bool send_channel(std::uint64_t channel_id, std::uint64_t page_load, const Json& message) = 0;
  // How many times the page has been loaded so far.
  virtual std::uint64_t page_loads() const { return 0; }
  // On a channel of the page as it is now.
  bool send_channel(std::uint64_t channel_id, const Json& message) {
    return send_channel(channel_id, page_loads(), message);
  }
};

// Drops every event (a core without a window), as if the page took each.
class NullEventSink : public EventSink {
 public:
  using EventSink::send_channel;
  void emit(std::string_view, const Json&) override {}
  bool send_channel(std::uint64_t, std::uint64_t, const Json&) override { return true; }
};

// Where this computer's name can be found. The sync identity asks once, when it
// is made; tests inject their own answers.
class ComputerNameSources {
 public:
  virtual ~ComputerNameSources() = default;
  // The name its owner gave this computer; empty when none is set.
  virtual std::string pretty_name() const = 0;
  // An environment variable; none when it is not set.
  virtual std::optional<std::string> environment(std::string_view name) const = 0;
  // The network host name (what `hostname` prints); empty when it cannot be read.
  virtual std::string host_name() const = 0;
};

// Opens a file with the desktop's application for its type. The type comes from
// `extension` (lower case, one the caller allows), never from the file's
// contents, and the file itself is never run. Returns once the application has
// been started; throws std::runtime_error with the launcher's description.
class FileOpener {
 public:
  virtual ~FileOpener() = default;
  virtual void open(const std::filesystem::path& file, std::string_view extension) = 0;
  // Shows a folder in the desktop's file manager, the same way.
  virtual void open_folder(const std::filesystem::path& folder) = 0;
};

}  // namespace zelt::platform
