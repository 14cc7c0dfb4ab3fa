#include "support/test_core.h"

#include <cstdlib>
#include <stdexcept>

#include "ai/embedding_engine.h"
#include "commands/git_sync/auto_sync.h"
#include "git_sync/sync_jitter.h"
#include "platform/linux_core.h"
#include "platform/linux_paths.h"
#include "command_table/calls.h"
#include "seed/setup.h"
#include "team/host/team_sync_hooks.h"
#include "team/tick/auto_sync_tick.h"

namespace zelt::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zelt-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only folders behind; make them removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

bool ManualClock::wait_for(std::chrono::steady_clock::duration limit, ShutdownSignal& end) const {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  // Raising the signal wakes this wait; the subscription goes after the lock
  // is released, so the raiser never waits on a waiter holding it.
  auto subscription = end.subscribe([this, ended] {
    ended->store(true);
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  if (ended->load()) return true;
  if (advance_on_wait_) {
    monotonic_ += limit;
    now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(limit);
    changed_.notify_all();
    return false;
  }
  if (real_time_waits_) {
    if (changed_.wait_for(lock, limit, [&] { return ended->load(); })) return true;
    monotonic_ += limit;
    now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(limit);
    changed_.notify_all();
    return false;
  }
  const auto deadline = monotonic_ + limit;
  ++waiting_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return ended->load() || monotonic_ >= deadline; });
  --waiting_;
  changed_.notify_all();
  return ended->load();
}

void ManualClock::advance(std::chrono::milliseconds d) {
  std::lock_guard lock(mutex_);
  now_ += d;
  monotonic_ += d;
  changed_.notify_all();
}

std::size_t ManualClock::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

bool ManualClock::wait_until_waiting(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return waiting_ >= count; });
}

void RecordingEvents::emit(std::string_view event, const Json& payload) {
  Event e{std::string(event), payload};
  {
    std::lock_guard lock(mutex_);
    events_.push_back(e);
  }
  if (on_emit) on_emit(e);
}

bool RecordingEvents::send_channel(std::uint64_t channel_id, std::uint64_t, const Json& message) {
  std::lock_guard lock(mutex_);
  channel_.emplace_back(channel_id, message);
  if (!channel_takes_) return true;
  if (*channel_takes_ == 0) return false;
  --*channel_takes_;
  return true;
}

std::vector<RecordingEvents::Event> RecordingEvents::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<RecordingEvents::Event> RecordingEvents::events_named(std::string_view name) const {
  std::lock_guard lock(mutex_);
  std::vector<Event> out;
  for (const auto& e : events_)
    if (e.name == name) out.push_back(e);
  return out;
}

std::vector<std::pair<std::uint64_t, Json>> RecordingEvents::channel_messages() const {
  std::lock_guard lock(mutex_);
  return channel_;
}

TestCore::TestCore() : TestCore(AppConfig{}) {}

TestCore::TestCore(AppConfig config) : TestCore(std::move(config), nullptr) {}

TestCore::TestCore(AppConfig config, std::shared_ptr<platform::HttpClient> http)
    : root(std::make_unique<TempDir>()),
      data_dir(root->path() / "data"),
      clock(std::make_shared<ManualClock>()),
      events(std::make_shared<RecordingEvents>()),
      computer_name(std::make_shared<FakeComputerName>()),
      secrets(std::make_shared<MemorySecretStore>()),
      log(std::make_shared<CaptureSink>()) {
  CoreDeps deps;
  deps.paths = std::make_shared<platform::FixedAppPaths>(data_dir);
  deps.clock = clock;
  deps.events = events;
  deps.computer_name = computer_name;
  deps.secrets = secrets;
  deps.http = std::move(http);
  deps.config = std::move(config);
  core = std::make_unique<Core>(platform::with_linux_seams(std::move(deps)));
  core->log().add_sink(log);
  // The real engine, looking for a model only inside the temporary folder: none
  // there, so embedding fails as on a machine without one until a test installs one.
  set_embedder(*core, std::make_shared<ai::EmbeddingEngine>(
                          ai::ModelSearchInputs{std::nullopt, root->path(), root->path() / "zelt_tests"}));
  team::install_team_sync_hooks(*core);
  team::install_auto_sync_tick(*core);
  // No automatic sync loop unless a test starts one itself: a loop nobody asked
  // for would purge a test's old rows and wait on its clock.
  claim_auto_sync_start(*core);
  // Every spread of the sync's times at its middle, so that times are exact;
  // a test of the spread draws its own.
  // A pause between two pushes passes at once, the clock moved by it: no test
  // waits on its own clock for a retry.
  git_sync::sync_jitter(*core) = git_sync::SyncJitter{
      [](std::chrono::milliseconds low, std::chrono::milliseconds high) { return low + (high - low) / 2; },
      [clock = clock](Core&, std::chrono::milliseconds pause) {
        clock->advance(pause);
        return false;
      }};
}

void TestCore::setup() { setup_app(*core); }

Answer TestCore::call(std::string_view name, std::string_view payload) { return call_text(*core, name, payload); }

}  // namespace zelt::testing
