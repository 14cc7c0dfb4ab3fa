// The automatic sync loop on a manual clock: its start with the first signed-in
// person, the purge of expired history, passes 30 s apart that never overlap,
// and its end with the core.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/git_sync/auto_sync.h"
#include "core/db/slot.h"
#include "core/time.h"
#include "command_table/calls.h"
#include "git_sync/auto_sync/auto_sync_loop.h"
#include "git_sync/auto_sync/auto_sync_pass.h"
#include "git_sync/sync_jitter.h"
#include "platform/linux_core.h"
#include "platform/linux_paths.h"
#include "seed/setup.h"
#include "support/memory_secret_store.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"

namespace zelt::git_sync {
namespace {

using testing::ManualClock;
using testing::TestCore;

// A pass the test watches: how many ran, how many at once, and, while
// `hold` is on, each pass waits until the test lets it go.
struct WatchedPass {
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  int running = 0;
  int most_at_once = 0;
  bool hold = false;
  bool fail = false;

  void install(Core& core) {
    auto_sync_pass(core).run = [this](Core&) {
      std::unique_lock lock(mutex);
      ++started;
      most_at_once = std::max(most_at_once, ++running);
      changed.notify_all();
      changed.wait(lock, [this] { return !hold; });
      --running;
      changed.notify_all();
      if (fail) throw AppError::other("the host is down");
    };
  }
  // Waits (in real time, bounded) until `count` passes have started.
  bool wait_started(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return started >= count; });
  }
  void release() {
    std::lock_guard lock(mutex);
    hold = false;
    changed.notify_all();
  }
  int passes() {
    std::lock_guard lock(mutex);
    return started;
  }
};

// A core like the test core whose automatic sync nobody has claimed yet, so
// that git_sync_set_context starts the loop itself.
struct UnclaimedCore {
  UnclaimedCore() {
    CoreDeps deps;
    deps.paths = std::make_shared<platform::FixedAppPaths>(root.path() / "data");
    deps.clock = clock;
    deps.events = std::make_shared<testing::RecordingEvents>();
    deps.computer_name = std::make_shared<testing::FakeComputerName>();
    deps.secrets = std::make_shared<testing::MemorySecretStore>();
    core = std::make_unique<Core>(platform::with_linux_seams(std::move(deps)));
    // The waits at their middle, 30 s.
    sync_jitter(*core).draw = [](std::chrono::milliseconds low, std::chrono::milliseconds high) {
      return low + (high - low) / 2;
    };
    setup_app(*core);
  }
  Answer set_context(const std::string& org_id) {
    return call_text(*core, "git_sync_set_context", dump_compact(Json{{"args", {{"org_id", org_id}}}}));
  }

  testing::TempDir root;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<Core> core;
};

TEST(AutoSyncLoopStart, TheFirstSignedInPersonStartsOneLoopAndABlankIdNone) {
  WatchedPass pass;  // outlives the core and its loop
  UnclaimedCore c;
  pass.install(*c.core);
  ASSERT_TRUE(c.set_context("  ").ok);
  EXPECT_EQ(c.clock->waiting(), 0u);
  ASSERT_TRUE(c.set_context("org-1").ok);
  ASSERT_TRUE(c.set_context("org-1").ok);
  // The blank id claimed nothing: the loop of the first real id waits for its first pass.
  ASSERT_TRUE(c.clock->wait_until_waiting(1));
  EXPECT_FALSE(c.clock->wait_until_waiting(2, std::chrono::milliseconds(300)));
  EXPECT_FALSE(claim_auto_sync_start(*c.core));

  c.clock->advance(kAutoSyncInterval);
  ASSERT_TRUE(pass.wait_started(1));
  ASSERT_TRUE(c.clock->wait_until_waiting(1));
  EXPECT_EQ(pass.passes(), 1);
}

struct AutoSyncLoopTest : ::testing::Test {
  void SetUp() override {
    t.setup();
    t.clock->set(now());
  }
  // 2026-06-01T12:00:00.000Z
  static SystemTime now() { return SystemTime(std::chrono::milliseconds(1'780'315'200'000)); }
  static std::string days_ago(int days) { return format_iso_millis(now() - std::chrono::hours(24 * days)); }
  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  std::vector<std::string> column(const std::string& query) {
    std::vector<std::string> out;
    db::with_database(t->database(), [&](db::Connection& c) {
      c.for_each(query, {}, [&](db::Statement& s) { out.push_back(s.text(0)); });
    });
    return out;
  }
  std::filesystem::path figures(const std::string& id) { return t.data_dir / "figures" / id; }
  static void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  void make_figures(const std::string& id) { write(figures(id) / "page-1.png", "png"); }
  // Starts the loop and waits until its purge is done and its first wait begun.
  void start_loop() {
    start_auto_sync_loop(*t);
    ASSERT_TRUE(t.clock->wait_until_waiting(1));
  }

  TestCore t;
};

TEST_F(AutoSyncLoopTest, ThePurgeAtTheStartRemovesHistoryOlderThanSixtyDays) {
  const std::string old = days_ago(61), recent = days_ago(59);
  sql("INSERT INTO versions (id, org_id, kind, reason, content, taken_at) VALUES "
      "('v-old', 'org-1', 'file', 'edit', 'x', '" + old + "'), ('v-new', 'org-1', 'file', 'edit', 'x', '" + recent +
      "');"
      "INSERT INTO deleted_case_chats (case_id, chat_id, deleted_at) VALUES ('c1', 'old', '" + old +
      "'), ('c1', 'new', '" + recent + "');"
      "INSERT INTO deleted_records (table_name, record_id, org_id, row_json, deleted_at) VALUES "
      "('kb_documents', 'doc-gone', 'org-1', '{}', '" + old + "'),"
      "('kb_documents', 'doc-restored', 'org-1', '{}', '" + old + "'),"
      "('kb_documents', 'doc-twice', 'org-1', '{}', '" + old + "'),"
      "('kb_documents', 'DOC-TWICE', 'org-1', '{}', '" + recent + "'),"
      "('kb_documents', 'doc-recent', 'org-1', '{}', '" + recent + "'),"
      "('kb_documents', '..', 'org-1', '{}', '" + old + "'),"
      "('kb_nodes', 'node-old', 'org-1', '{}', '" + old + "');"
      "INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, "
      "uploaded_by) VALUES ('DOC-RESTORED', 'org-1', 'a.pdf', 'a.pdf', 'application/pdf', 'documents/a.pdf', 1, "
      "'user-1');");
  for (const char* id : {"doc-gone", "doc-restored", "doc-twice", "doc-recent"}) make_figures(id);
  write(t.data_dir / "figures" / "keep.txt", "beside the folders");

  start_loop();

  EXPECT_EQ(column("SELECT id FROM versions ORDER BY id"), std::vector<std::string>{"v-new"});
  EXPECT_EQ(column("SELECT chat_id FROM deleted_case_chats"), std::vector<std::string>{"new"});
  EXPECT_EQ(column("SELECT record_id FROM deleted_records ORDER BY record_id"),
            (std::vector<std::string>{"DOC-TWICE", "doc-recent"}));
  struct Case {
    std::string id;
    bool kept;
  };
  for (const Case& c : std::vector<Case>{
           {"doc-gone", false}, {"doc-restored", true}, {"doc-twice", true}, {"doc-recent", true}})
    EXPECT_EQ(std::filesystem::exists(figures(c.id)), c.kept) << c.id;
  // ".." is no file name: the figures folder itself stays.
  EXPECT_TRUE(std::filesystem::exists(t.data_dir / "figures" / "keep.txt"));
}

TEST_F(AutoSyncLoopTest, PassesComeThirtySecondsApartAndASlowOneDelaysTheNext) {
  sync::set_context_org(*t, std::string("org-1"));
  WatchedPass pass;
  pass.install(*t);
  start_loop();

  t.clock->advance(kAutoSyncInterval - std::chrono::seconds(1));
  EXPECT_EQ(pass.passes(), 0);
  {
    std::lock_guard lock(pass.mutex);
    pass.hold = true;
  }
  t.clock->advance(std::chrono::seconds(1));
  ASSERT_TRUE(pass.wait_started(1));

  // While the pass runs the loop does not wait, so no time starts a second one.
  EXPECT_EQ(t.clock->waiting(), 0u);
  t.clock->advance(std::chrono::minutes(2));
  EXPECT_EQ(pass.passes(), 1);
  pass.release();

  ASSERT_TRUE(t.clock->wait_until_waiting(1));
  t.clock->advance(kAutoSyncInterval - std::chrono::seconds(1));
  EXPECT_EQ(pass.passes(), 1);
  t.clock->advance(std::chrono::seconds(1));
  ASSERT_TRUE(pass.wait_started(2));
  ASSERT_TRUE(t.clock->wait_until_waiting(1));
  std::lock_guard lock(pass.mutex);
  EXPECT_EQ(pass.most_at_once, 1);
}

// Each wait is drawn anew between 15 and 45 s, so that computers started
// together drift apart.
TEST_F(AutoSyncLoopTest, EachWaitIsDrawnBetweenFifteenAndFortyFiveSeconds) {
  sync::set_context_org(*t, std::string("org-1"));
  // Shared with the loop, which draws again after the test's last look.
  struct Draws {
    std::mutex mutex;
    std::vector<std::chrono::milliseconds> answers{std::chrono::seconds(15), std::chrono::seconds(45)};
    std::vector<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> asked;
  };
  auto draws = std::make_shared<Draws>();
  sync_jitter(*t).draw = [draws](std::chrono::milliseconds low, std::chrono::milliseconds high) {
    std::lock_guard lock(draws->mutex);
    draws->asked.emplace_back(low, high);
    if (draws->answers.empty()) return high;
    const auto wait = draws->answers.front();
    draws->answers.erase(draws->answers.begin());
    return wait;
  };
  WatchedPass pass;
  pass.install(*t);
  start_loop();

  t.clock->advance(std::chrono::seconds(15));
  ASSERT_TRUE(pass.wait_started(1));
  ASSERT_TRUE(t.clock->wait_until_waiting(1));
  t.clock->advance(std::chrono::seconds(44));
  EXPECT_EQ(pass.passes(), 1);
  t.clock->advance(std::chrono::seconds(1));
  ASSERT_TRUE(pass.wait_started(2));
  std::lock_guard lock(draws->mutex);
  ASSERT_GE(draws->asked.size(), 2u);
  for (const auto& [low, high] : draws->asked) {
    EXPECT_EQ(low, std::chrono::seconds(15));
    EXPECT_EQ(high, std::chrono::seconds(45));
  }
}

TEST_F(AutoSyncLoopTest, AFailedPassIsDroppedAndTheNextComesAllTheSame) {
  sync::set_context_org(*t, std::string("org-1"));
  WatchedPass pass;
  pass.fail = true;
  pass.install(*t);
  start_loop();
  for (int i = 1; i <= 2; ++i) {
    t.clock->advance(kAutoSyncInterval);
    ASSERT_TRUE(pass.wait_started(i));
    ASSERT_TRUE(t.clock->wait_until_waiting(1));
  }
  EXPECT_EQ(pass.passes(), 2);
}

TEST_F(AutoSyncLoopTest, APassDoesNothingWhileNoOneIsSignedIn) {
  WatchedPass pass;
  pass.install(*t);
  run_auto_sync_pass(*t);
  EXPECT_EQ(pass.passes(), 0);
  sync::set_context_org(*t, std::string("org-1"));
  run_auto_sync_pass(*t);
  EXPECT_EQ(pass.passes(), 1);
}

TEST_F(AutoSyncLoopTest, TheTeamTickRunsAsThePassAndPublishesTheStatusOfAnUnconnectedSpace) {
  sync::set_context_org(*t, std::string("org-1"));
  start_loop();
  t.clock->advance(kAutoSyncInterval);
  // Nothing is connected here: the personal space's status alone.
  std::vector<testing::RecordingEvents::Event> statuses;
  for (int i = 0; i < 30'000 && statuses.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    statuses = t.events->events_named("sync-status");
  }
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0].payload["space_id"], "org-1");
  EXPECT_EQ(statuses[0].payload["state"], "off");
}

TEST(AutoSyncLoopEnd, TheLoopEndsWithItsCore) {
  auto t = std::make_unique<TestCore>();
  t->setup();
  start_auto_sync_loop(**t);
  ASSERT_TRUE(t->clock->wait_until_waiting(1));
  t.reset();  // would never return while the loop kept waiting
  SUCCEED();
}

}  // namespace
}  // namespace zelt::git_sync
