#pragma once
// Test fixtures: temporary folders, and a core on one of them whose events are
// recorded and whose clock can be set.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/core.h"
#include "support/memory_secret_store.h"

namespace zelt::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A clock that moves only when the test moves it. `set` moves the wall time
// alone (as a user setting the computer's clock would); `advance` moves both
// readings and releases every wait whose time has come.
class ManualClock : public platform::Clock {
 public:
  ManualClock() : now_(std::chrono::system_clock::now()), monotonic_(std::chrono::steady_clock::now()) {}
  std::chrono::system_clock::time_point now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  std::chrono::steady_clock::time_point monotonic_now() const override {
    std::lock_guard lock(mutex_);
    return monotonic_;
  }
  // Returns once the test has advanced the clock by `limit`, or `end` is raised.
  bool wait_for(std::chrono::steady_clock::duration limit, ShutdownSignal& end) const override;
  void set(std::chrono::system_clock::time_point t) {
    std::lock_guard lock(mutex_);
    now_ = t;
  }
  void advance(std::chrono::milliseconds d);
  // How many waits are under way now.
  std::size_t waiting() const;
  // Blocks (in real time, at most `limit`) until at least `count` waits are
  // under way; false when they never came.
  bool wait_until_waiting(std::size_t count = 1, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
  // On: every wait moves the clock by its whole length and returns at once
  // (for tests that do not care how long something waits).
  void advance_on_wait(bool on) {
    std::lock_guard lock(mutex_);
    advance_on_wait_ = on;
  }
  // On: every wait lasts its length in real time and then moves the clock by
  // it (for tests where waits must spread real work apart, such as computers
  // pushing at once).
  void real_time_waits(bool on) {
    std::lock_guard lock(mutex_);
    real_time_waits_ = on;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  // Mutable: a wait of the advancing kind moves the clock too.
  mutable std::chrono::system_clock::time_point now_;
  mutable std::chrono::steady_clock::time_point monotonic_;
  mutable std::size_t waiting_ = 0;
  bool advance_on_wait_ = false;
  bool real_time_waits_ = false;
};

class RecordingEvents : public platform::EventSink {
 public:
  struct Event {
    std::string name;
    Json payload;
  };
  using EventSink::send_channel;
  void emit(std::string_view event, const Json& payload) override;
  bool send_channel(std::uint64_t channel_id, std::uint64_t page_load, const Json& message) override;
  std::vector<Event> events() const;
  std::vector<Event> events_named(std::string_view name) const;
  // Every channel message sent, whether the page took it or not.
  std::vector<std::pair<std::uint64_t, Json>> channel_messages() const;
  // The page takes this many more channel messages, then refuses every
  // other (a page that dropped its channel); none: it takes all.
  void refuse_channel_after(std::optional<std::size_t> taken) {
    std::lock_guard lock(mutex_);
    channel_takes_ = taken;
  }
  // Called with each event after it was recorded, on the sender's thread (a
  // test may hold a sender there for a moment).
  std::function<void(const Event&)> on_emit;

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::vector<std::pair<std::uint64_t, Json>> channel_;
  std::optional<std::size_t> channel_takes_;
};

// Answers for the computer's name; every source is empty until a test sets it.
class FakeComputerName : public platform::ComputerNameSources {
 public:
  std::string pretty;
  std::map<std::string, std::string, std::less<>> env;
  std::string host;
  std::string pretty_name() const override { return pretty; }
  std::optional<std::string> environment(std::string_view name) const override {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  }
  std::string host_name() const override { return host; }
};

// A core on a fresh temporary data directory ("data" inside a temp folder, not
// yet created), with recorded events, a manual clock, a settable computer name,
// a keychain of its own in memory and captured log lines.
struct TestCore {
  TestCore();
  // With this configuration in place of the built-in one.
  explicit TestCore(AppConfig config);
  // And with this HTTP client in place of libcurl's.
  TestCore(AppConfig config, std::shared_ptr<platform::HttpClient> http);
  std::unique_ptr<TempDir> root;
  std::filesystem::path data_dir;
  std::shared_ptr<ManualClock> clock;
  std::shared_ptr<RecordingEvents> events;
  std::shared_ptr<FakeComputerName> computer_name;
  std::shared_ptr<MemorySecretStore> secrets;
  std::shared_ptr<CaptureSink> log;
  std::unique_ptr<Core> core;

  // Runs the start-up set-up step (data directory, log file, database, schema, seed, ...).
  void setup();

  Core& operator*() { return *core; }
  Core* operator->() { return core.get(); }
  // call_text on the core.
  Answer call(std::string_view name, std::string_view payload = "{}");
};

}  // namespace zelt::testing
