// A sync asked for with git_sync_run, as the page and the assistant ask for
// one: it tells its outcome through the space's status as an automatic run
// does, its answer comes after its locks are let go, and the automatic sync
// counts it as the space's last run instead of piling in right behind it.
#include <gtest/gtest.h>

#include "command_table/calls.h"
#include "git_sync/space_sync/space_sync_fixture.h"
#include "git_sync/sync_folder_lock.h"
#include "git_sync/sync_status.h"
#include "sync/space/sync_lock.h"
#include "team/tick/auto_sync_tick.h"

namespace zelt::git_sync {
namespace {

using testing::GithubSyncOrigin;
using testing::kLiveToken;
using testing::kPersonalSpace;
using testing::SyncingComputer;

// The laptop's stream gives up after this long without a byte.
template <int IdleLimitMs>
struct RequestedRunFixture : ::testing::Test {
  void SetUp() override { laptop.store_token(kLiveToken); }
  Answer run() {
    return laptop.tc.call("git_sync_run", dump_compact(Json{{"args", {{"org_id", kPersonalSpace}}}}));
  }
  Json status() {
    return laptop.tc.call("git_sync_status_now", dump_compact(Json{{"args", {{"org_id", kPersonalSpace}}}})).value;
  }
  // Requests the repository was sent (each run asks at least for its refs).
  std::size_t requests() const { return origin.server.requests().size(); }

  GithubSyncOrigin origin;
  SyncingComputer laptop{origin.config(std::chrono::milliseconds(IdleLimitMs)), origin.remote()};
};

// Half a second, so that a stalled server fails the run at once.
using RequestedRunAfterStallTest = RequestedRunFixture<500>;
// The tests' usual limit: the git server runs git programs, which a loaded machine can keep past half a second.
using RequestedRunTest = RequestedRunFixture<30'000>;

TEST_F(RequestedRunAfterStallTest, TwoRunsBackToBackAfterAStalledServerBothGetTheLock) {
  laptop.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES "
             "('n1', 'org-1', 'fact', 'Pump seal', 'text')");
  ASSERT_TRUE(run().ok);

  origin.server.stall_next();
  const Answer stalled = run();
  ASSERT_FALSE(stalled.ok);
  const std::string failure = stalled.value.get<std::string>();
  EXPECT_TRUE(failure.starts_with("Could not reach the repository (")) << failure;
  // By the time the answer came, the run had let go of both locks.
  EXPECT_NO_THROW(sync::try_begin_sync(*laptop.tc));
  EXPECT_NO_THROW(lock_sync_folder(laptop.space().dir));

  // The status tells the failure, and the automatic pass that comes now
  // leaves the space to its retry time instead of syncing it again.
  const Json offline = status();
  EXPECT_EQ(offline["state"], "offline");
  EXPECT_EQ(offline["last_error"], failure);
  laptop.tc.clock->advance(std::chrono::seconds(30));
  const std::size_t before = requests();
  team::run_auto_sync_tick(*laptop.tc, team::sync_space_unattended);
  EXPECT_EQ(requests(), before) << "the pass did not sync the space right behind the run";

  const Answer next = run();
  ASSERT_TRUE(next.ok) << next.value;
  EXPECT_EQ(status()["state"], "idle");
  EXPECT_TRUE(status()["last_error"].is_null());
}

// A run asked for whose commit did not reach the repository says so through
// the status, and the automatic sync tries again soon, at a time drawn at
// random so that computers refused together come back apart.
TEST_F(RequestedRunTest, ARunWhoseCommitWaitsToBeSentSaysSoAndIsSentAgainSoon) {
  ASSERT_TRUE(run().ok);
  zelt::testing::refuse_pushes(origin.bare, "Branch is frozen");
  laptop.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES "
             "('n1', 'org-1', 'fact', 'Pump seal', 'text')");
  laptop.tc.clock->advance(std::chrono::minutes(1));
  const Answer answer = run();
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value["pushed"], false);

  const Json waiting = status();
  EXPECT_EQ(waiting["state"], "pending");
  EXPECT_EQ(waiting["text"], "Not sent yet");
  const std::string why = waiting["last_error"].get<std::string>();
  EXPECT_TRUE(why.starts_with(unsent_sentence("Push rejected: refs/heads/main: "))) << why;
  EXPECT_EQ(laptop.tc.events->events_named("sync-status").back().payload, waiting) << "the chip heard it";

  // Its resend time is drawn from 30 to 90 s (the test core draws the middle).
  const auto resend = laptop.entry().resend_at;
  ASSERT_TRUE(resend.has_value());
  EXPECT_EQ(*resend - *laptop.entry().last_attempt_at, std::chrono::seconds(60));

  std::filesystem::remove(origin.bare / "hooks" / "pre-receive");
  laptop.tc.clock->advance(std::chrono::seconds(59));
  const std::size_t before = requests();
  team::run_auto_sync_tick(*laptop.tc, team::sync_space_unattended);
  EXPECT_EQ(requests(), before) << "not yet";
  laptop.tc.clock->advance(std::chrono::seconds(1));
  team::run_auto_sync_tick(*laptop.tc, team::sync_space_unattended);
  EXPECT_GT(requests(), before);
  EXPECT_EQ(status()["text"], "Up to date");
  EXPECT_FALSE(laptop.entry().resend_at.has_value());
}

}  // namespace
}  // namespace zelt::git_sync
