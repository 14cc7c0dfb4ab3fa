// Syncing on request through the commands, against git's backend over HTTPS:
// `git_sync_run` with one of the four actions and its sync log row, and
// `git_sync_now`, which waits out a sync that is already running.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/db/slot.h"
#include "git_sync/space_sync/space_sync_fixture.h"
#include "git_sync/space_sync/space_sync_texts.h"
#include "git_sync/space_sync/requested_sync.h"
#include "git_sync/space_sync/sign_in_refusal.h"
#include "support/git_command.h"
#include "sync/space/sync_lock.h"
#include "sync/space/sync_states.h"

namespace zelt::git_sync {
namespace {

using testing::GithubSyncOrigin;
using testing::kLiveToken;
using testing::kPersonalSpace;
using testing::SyncingComputer;
using testing::TestHttpAnswer;

constexpr const char* kTokenPath = "/login/oauth/access_token";

// Each test gets its own origin and computer, and the constructor stores the live token, so a test
// that wants a refused or absent sign-in has to replace or forget it first. The helpers go through
// the command table with JSON text, so argument decoding is tested along with the sync itself.
struct GitSyncRunCommandTest : ::testing::Test {
  GitSyncRunCommandTest() { laptop.store_token(kLiveToken); }

  // Json's discarded value stands for "leave the key out", which differs from null: a null mode is
  // sent as `"mode":null`, while a discarded one gives args with org_id alone.
  Answer run(const Json& mode) {
    Json args{{"org_id", kPersonalSpace}};
    if (!mode.is_discarded()) args["mode"] = mode;
    return laptop.tc.call("git_sync_run", dump_compact(Json{{"args", args}}));
  }
  Answer run() { return run(Json(Json::value_t::discarded)); }
  Answer sync_now() {
    return laptop.tc.call("git_sync_now", dump_compact(Json{{"args", {{"org_id", kPersonalSpace}}}}));
  }
  // A failed answer carries its sentence as a JSON string, while a successful one carries an
  // object. Folding success into "ok" lets one comparison check either outcome and print the
  // sentence when it differs.
  static std::string error(const Answer& a) { return a.ok ? "ok" : a.value.get<std::string>(); }
  // The space's status as the page asks for it.
  Json status_now() {
    const Answer a = laptop.tc.call("git_sync_status_now", dump_compact(Json{{"args", {{"org_id", kPersonalSpace}}}}));
    EXPECT_TRUE(a.ok) << a.value;
    return a.value;
  }
  std::vector<Json> rows() {
    std::vector<Json> out;
    for (const auto& text : laptop.sync_log()) out.push_back(Json::parse(text));
    return out;
  }
  // Replaces the origin's history with one that shares nothing with ours, as
  // starting over on another computer does.
  void start_over_elsewhere(const std::string& machine) {
    // The new history is built in a second bare repository, so its commit has no ancestor in the
    // origin. The plus sign in `+main:main` forces the update, because git would otherwise refuse
    // to move main to a commit that does not descend from the old one. The machine name travels in
    // the commit subject, and the tests expect it back in the refusal.
    const auto other = testing::make_bare_repository(origin.tmp / "elsewhere", "fresh.git");
    testing::GitClone fresh(other.string(), origin.tmp / "fresh");
    fresh.commit({{"manifest.json", "{}"}}, "Zelt sync from " + machine + ": started over");
    fresh.push();
    testing::run_git(origin.bare, {"fetch", other.string(), "+main:main"});
  }

  // The origin is declared before the laptop because members are built in declaration order, and
  // the laptop's initialiser reads the origin's config and remote.
  GithubSyncOrigin origin;
  SyncingComputer laptop{origin.config(), origin.remote()};
};

TEST_F(GitSyncRunCommandTest, EachActionAnswersItsReportAndLeavesOneRow) {
  for (const char* mode : {"sync", "fetch", "pull", "push"}) {
    const Answer answer = run(mode);
    ASSERT_TRUE(answer.ok) << mode << ": " << answer.value;
    EXPECT_EQ(answer.value["mode"], mode);
    EXPECT_EQ(answer.value.begin().key(), "mode");  // declared order
  }
  const auto logged = rows();
  ASSERT_EQ(logged.size(), 4u);
  std::vector<std::string> modes;
  for (const auto& row : logged) {
    EXPECT_EQ(row["ok"], true);
    modes.push_back(row["mode"]);
  }
  EXPECT_EQ(modes, (std::vector<std::string>{"sync", "fetch", "pull", "push"}));
}

TEST_F(GitSyncRunCommandTest, OnlyTheFourExactActionNamesRun) {
  struct Case {
    std::string what;
    Json mode;
    std::string answer;
  };
  // Names are matched without trimming or folding case, and the refusal quotes the text as it was
  // sent, which is why the second answer has two blanks after the colon. Null and a missing key
  // both fall back to a plain sync.
  const std::vector<Case> cases = {
      {"capitalised", "Sync", "Unknown sync action: Sync"},
      {"a leading blank", " sync", "Unknown sync action:  sync"},
      {"empty", "", "Unknown sync action: "},
      {"null", nullptr, "ok"},
      {"absent", Json(Json::value_t::discarded), "ok"},
  };
  for (const auto& c : cases) {
    const Answer answer = run(c.mode);
    EXPECT_EQ(error(answer), c.answer) << c.what;
    // Only a report can be indexed by key; a refusal is a bare string.
    if (answer.ok) {
      EXPECT_EQ(answer.value["mode"], "sync") << c.what;
    }
  }
  // Of the five cases, the null and the absent mode ran and left a row each. The three unknown
  // names were turned away before logging.
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(GitSyncRunCommandTest, WithoutARepositoryTheConfigurationIsCheckedBeforeTheMode) {
  // The mode sent next is wrong as well, so the sentence that comes back shows which of the two
  // checks runs first.
  std::filesystem::remove(laptop.space().dir / "git.json");
  EXPECT_EQ(error(run("Sync")), "No repository is connected");
  EXPECT_TRUE(rows().empty());
}

TEST_F(GitSyncRunCommandTest, RefusalsBeforeTheLockLeaveNoRowAndDoNotTouchTheLock) {
  struct Case {
    std::string what;
    std::function<void(GitConfig&)> change;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"a rejected sign-in", [](GitConfig& c) { c.token_rejected_at = "2026-02-01T00:00:00.000Z"; },
       "Needs your sign-in: the host no longer accepts the stored one."},
      {"a repository started over", [](GitConfig& c) { c.reset_by = "Fab PC"; },
       "The repository was started over from Fab PC. Choose how to continue first."},
      {"a shared folder", [](GitConfig& c) { c.remote = "/srv/zelt/notes"; },
       "Zelt syncs over https only: this space still syncs through a shared folder, which Zelt no longer supports. "
       "Connect it to GitLab or GitHub in the sync card."},
  };
  for (const auto& c : cases) {
    // The connected config is saved again at the end of each pass, so that one case's change does
    // not leak into the next and answer in its place.
    const auto kept = laptop.config();
    laptop.change_config(c.change);
    {
      // Another sync holds the lock: a refusal before it never notices.
      const auto held = sync::try_begin_sync(*laptop.tc);
      // If one of these checks moved behind the lock, the answer here would become "A sync is
      // already running" and a failed row would appear.
      EXPECT_EQ(error(run("sync")), c.answer) << c.what;
    }
    git_sync::save_git_config(laptop.space().dir, kept);
  }
  EXPECT_TRUE(rows().empty());
}

TEST_F(GitSyncRunCommandTest, ARunRefusedByTheBusyLockIsLoggedAsFailed) {
  {
    // The inner block ends the hold on the lock before the last pull, which needs it free to
    // succeed.
    const auto held = sync::try_begin_sync(*laptop.tc);
    EXPECT_EQ(error(run("pull")), "A sync is already running");
  }
  const auto logged = rows();
  ASSERT_EQ(logged.size(), 1u);
  // Comparing the whole text pins the key order and shows that a failed run's report holds nothing
  // but the error.
  EXPECT_EQ(dump_compact(logged[0]), R"({"mode":"pull","ok":false,"report":{"error":"A sync is already running"}})");
  EXPECT_TRUE(run("pull").ok);  // the lock was only tried
}

TEST_F(GitSyncRunCommandTest, AStartedOverRepositoryIsRememberedAndRefusedNextTime) {
  // The first sync gives both sides a common history, without which the replaced one could not be
  // told from a first connection.
  ASSERT_TRUE(run("sync").ok);
  start_over_elsewhere("Fab PC");
  EXPECT_EQ(error(run("sync")), "The repository was started over from Fab PC");
  EXPECT_EQ(laptop.config().reset_by, "Fab PC");
  // The second refusal comes from the stored reset_by, before a run starts, so it has the longer
  // sentence and adds no row. The two rows counted below are the successful sync and the run that
  // discovered the new history.
  EXPECT_EQ(error(run("sync")), "The repository was started over from Fab PC. Choose how to continue first.");
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(GitSyncRunCommandTest, APromotedPushIsLoggedUnderThePushItWasAskedAs) {
  const Answer answer = run("push");
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value["mode"], "push");
  const auto logged = rows();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0]["mode"], "push");
  // The mode is held twice, in the row and in the report nested inside it, and both must keep the
  // name the caller used.
  EXPECT_EQ(logged[0]["report"]["mode"], "push");
}

TEST_F(GitSyncRunCommandTest, ARenewedSignInGetsExactlyOneRetry) {
  // The stored sign-in is a JSON record with a refresh token instead of a bare token, which gives
  // the sync something to renew with when the repository refuses it.
  laptop.store_token(R"({"token":"ghu_old","refresh_token":"ghr_old","expires_at":"2026-03-02T00:00:00Z",)"
                     R"("client_id":"Iv1.app"})");
  origin.server.serve(kTokenPath, TestHttpAnswer{.body = R"({"access_token":"ghu_renewed","token_type":"bearer",)"
                                                         R"("expires_in":28800,"refresh_token":"ghr_renewed"})"});
  // The repository refuses the renewed token too, while the host knows the account.
  origin.server.accept_token("ghu_never");
  origin.github.server().serve("/user", TestHttpAnswer{.body = R"({"login":"eli"})"});

  // The server accepts a token that neither sign-in holds, so the old and the renewed one both
  // fail. With `/user` still answering for the account, the refusal is explained as single sign-on
  // and not as a bad token.
  EXPECT_EQ(error(run("sync")), kSingleSignOnText);
  int renewals = 0;
  // Each comparison adds 0 or 1, so the sum is the number of requests to the token path. A second
  // renewal after the second refusal would make it 2.
  for (const auto& r : origin.server.requests()) renewals += r.path == kTokenPath;
  EXPECT_EQ(renewals, 1);
  const auto logged = rows();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0]["report"]["error"], kSingleSignOnText);
}

TEST_F(GitSyncRunCommandTest, ACallerHoldingTheDatabaseLeavesNoRowAndKeepsTheRunsAnswer) {
  const auto data_dir = laptop.tc.data_dir;
  std::string answer;
  {
    // This thread holds the database while it calls the sync directly, so the run's own access is
    // refused as nested. The row cannot be written for the same reason, and that second failure
    // must not replace the run's error. The guard's block ends before the rows are read.
    db::DatabaseGuard guard(laptop.tc->database());
    try {
      run_requested_sync(*laptop.tc, data_dir, laptop.space(), laptop.config(), SyncMode::Sync);
      answer = "ok";
    } catch (const AppError& e) {
      answer = e.display();
    }
  }
  EXPECT_EQ(answer, db::nested_access_error().display());
  EXPECT_TRUE(rows().empty());
}

TEST_F(GitSyncRunCommandTest, SyncNowWaitsOutAnotherSpacesSync) {
  // Marking another space as running is enough to make the lock busy. The states guard is a
  // temporary that is released at the end of the statement, so the worker thread can take it.
  sync::lock_sync_states(*laptop.tc)->running_space = "another-space";
  auto& clock = *laptop.tc.clock;
  const auto start = clock.monotonic_now();
  // The call needs its own thread because it blocks on the test clock, which this thread moves. A
  // deferred launch would not start until get(), and wait_for would then never report ready.
  auto answer = std::async(std::launch::async, [&] { return sync_now(); });
  // Time moves a second whenever the retry waits; the other sync ends after five.
  bool other_ended = false;
  while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    if (!other_ended && clock.monotonic_now() - start >= std::chrono::seconds(5)) {
      sync::lock_sync_states(*laptop.tc)->running_space.reset();
      other_ended = true;
    }
    // The clock moves only while something waits on it. Each turn of the loop takes about a
    // millisecond of real time, and five simulated seconds pass before the other sync is ended.
    if (clock.waiting() > 0) clock.advance(std::chrono::seconds(1));
  }
  const Answer done = answer.get();
  ASSERT_TRUE(done.ok) << done.value;
  // Without this, a call that ignored the busy lock and finished at once would pass as well.
  EXPECT_TRUE(other_ended);
  EXPECT_EQ(done.value["mode"], "sync");
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(GitSyncRunCommandTest, SyncNowGivesUpAfterSixtyRetriesASecondApart) {
  sync::lock_sync_states(*laptop.tc)->running_space = "another-space";
  // Each wait now moves the clock by itself, so the call can run on this thread and the minute
  // takes no real time.
  laptop.tc.clock->advance_on_wait(true);
  const auto before = laptop.tc.clock->monotonic_now();
  EXPECT_EQ(error(sync_now()), "A sync is already running");
  // Sixty waits of one second make exactly 60 seconds; one retry more or less would show here.
  EXPECT_EQ(laptop.tc.clock->monotonic_now() - before, std::chrono::seconds(60));
  // The user asked and nothing ran: the status says why, and the automatic
  // sync tries again at its next pass.
  const Json status = status_now();
  EXPECT_EQ(status["state"], "attention");
  EXPECT_EQ(status["last_error"], "A sync is already running");
  EXPECT_TRUE(laptop.entry().retry_now);
  EXPECT_FALSE(laptop.entry().next_attempt_at);
}

// The status as the page reads it: a sync refused before its run (here no
// token is stored) shows its sentence instead of the changes still waiting,
// until a sync succeeds.
TEST_F(GitSyncRunCommandTest, SyncNowRefusedForWantOfATokenShowsTheRefusalUntilASyncSucceeds) {
  // One unsent node makes the status read "1 waiting", which the refusal must then cover up.
  laptop.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES "
             "('n-waiting', 'org-1', 'fact', 'Waiting here', '')");
  EXPECT_EQ(status_now()["text"], "1 waiting");
  forget_stored_token(*laptop.tc, origin.remote());

  EXPECT_EQ(error(sync_now()), "Needs your sign-in: no token is stored for the repository");
  const Json refused = status_now();
  EXPECT_EQ(refused["state"], "attention");
  // The text is the short form of the sentence, up to its colon, while last_error keeps it whole.
  EXPECT_EQ(refused["text"], "Needs your sign-in");
  EXPECT_EQ(refused["last_error"], "Needs your sign-in: no token is stored for the repository");
  EXPECT_EQ(laptop.statuses().back(), refused) << "the chip heard it as well";
  EXPECT_TRUE(rows().empty());

  laptop.store_token(kLiveToken);
  ASSERT_TRUE(sync_now().ok);
  const Json synced = status_now();
  // The waiting node has gone out too, or the text would be back at "1 waiting".
  EXPECT_EQ(synced["text"], "Up to date");
  EXPECT_TRUE(synced["last_error"].is_null());
}

TEST_F(GitSyncRunCommandTest, SyncNowRefusesARejectedSignInAtOnce) {
  laptop.change_config([](GitConfig& c) { c.token_rejected_at = "2026-02-01T00:00:00.000Z"; });
  laptop.tc.clock->advance_on_wait(true);
  const auto before = laptop.tc.clock->monotonic_now();
  EXPECT_EQ(error(sync_now()), "Needs your sign-in: the host no longer accepts the stored one.");
  // With the clock moving on each wait, an unchanged time proves that no retry took place: waiting
  // is for a busy lock, not for a refusal that time cannot cure.
  EXPECT_EQ(laptop.tc.clock->monotonic_now(), before);
}

TEST_F(GitSyncRunCommandTest, SyncNowOfAFolderRemoteAnswersTheHttpsRuleAndLeavesOneRow) {
  laptop.change_config([](GitConfig& c) { c.remote = "/srv/zelt/notes"; });
  const std::string rule =
      "Zelt syncs over https only: this space still syncs through a shared folder, which Zelt no longer supports. "
      "Connect it to GitLab or GitHub in the sync card.";
  EXPECT_EQ(error(run("sync")), rule);
  EXPECT_TRUE(rows().empty());
  // The same rule is answered by both commands, but git_sync_run refuses before logging while
  // git_sync_now leaves a failed row, so the log is checked between the two calls.
  EXPECT_EQ(error(sync_now()), rule);
  const auto logged = rows();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(dump_compact(logged[0]), Json({{"mode", "sync"}, {"ok", false}, {"report", {{"error", rule}}}}).dump());
}

}  // namespace
}  // namespace zelt::git_sync
