/*
 * Runs syncs of one space against a local HTTPS origin and compares the traces they leave: the
 * error thrown, the status payloads published, the rows of the sync log and the space's entry with
 * its next attempt. A refusal before the start leaves a status but no log row, while a failure
 * after it is logged and scheduled as well. The last test calls run_logged_git_sync directly,
 * below the layer that publishes statuses.
 */
#include "git_sync/space_sync/space_sync.h"

#include <gtest/gtest.h>

#include "git_sync/space_sync/locked_run.h"
#include "git_sync/space_sync/logged_run.h"
#include "git_sync/space_sync/space_sync_fixture.h"
#include "git_sync/sync_refusals.h"
#include "git_sync/sync_status.h"

namespace zelt::git_sync {
namespace {

using namespace std::chrono_literals;
using testing::kLiveToken;
using testing::kPersonalSpace;
using testing::SyncingComputer;
using testing::GithubSyncOrigin;

constexpr const char* kHttpText =
    "Zelt syncs over https only: this space's address starts with http://, which would send its token unprotected. "
    "Connect it to the https:// address in the sync card.";
constexpr const char* kFolderText =
    "Zelt syncs over https only: this space still syncs through a shared folder, which Zelt no longer supports. "
    "Connect it to GitLab or GitHub in the sync card.";
constexpr const char* kTeam = "0f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";

class RunSpaceSyncTest : public ::testing::Test {
 protected:
  GithubSyncOrigin origin;
  // Built after origin, since members are initialised in the order they are declared and this one
  // reads origin's addresses.
  SyncingComputer laptop{origin.config(), origin.remote()};
};

// A sync refused before its run reaches no server and writes no log row, but
// the space's status tells the refusal until a sync succeeds, as the chip and
// the panel read it.
TEST_F(RunSpaceSyncTest, RefusalsBeforeTheStartAreShownUntilASyncSucceeds) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string error;
    std::string state;
    std::string text;
  };
  const Case cases[] = {
      {"a rejected sign-in",
       [&] {
         laptop.store_token(kLiveToken);
         laptop.change_config([](GitConfig& c) { c.token_rejected_at = "2026-02-01T00:00:00.000Z"; });
       },
       "Needs your sign-in: the host no longer accepts the stored one.", "attention", "Needs your sign-in"},
      {"a repository started over elsewhere",
       [&] {
         laptop.store_token(kLiveToken);
         laptop.change_config([](GitConfig& c) { c.reset_by = "Desk PC"; });
       },
       "The repository was started over from Desk PC. Choose how to continue first.", "decide",
       "Started over from Desk PC: choose"},
      {"no token for an https remote", [] {}, "Needs your sign-in: no token is stored for the repository",
       "attention", "Needs your sign-in"},
  };
  for (const auto& c : cases) {
    // Connecting writes a fresh git.json, which drops the token_rejected_at or reset_by of the
    // previous case. With the token forgotten too, the last case needs no arranging of its own.
    laptop.connect(origin.remote());
    forget_stored_token(*laptop.tc, origin.remote());
    c.arrange();
    EXPECT_EQ(laptop.sync_error(), c.error) << c.name;
    const auto statuses = laptop.statuses();
    ASSERT_FALSE(statuses.empty()) << c.name;
    EXPECT_EQ(statuses.back()["state"], c.state) << c.name;
    EXPECT_EQ(statuses.back()["text"], c.text) << c.name;
    EXPECT_EQ(statuses.back()["last_error"], c.error) << c.name;
    // The status computed on request has to carry the same error as the published payload, so a
    // panel opened later shows what the chip was sent.
    EXPECT_EQ(compute_sync_status(*laptop.tc, kPersonalSpace).last_error, c.error) << c.name;
    EXPECT_TRUE(laptop.sync_log().empty()) << c.name;
  }
  // Has to be checked before the successful sync below, which does reach the server.
  EXPECT_TRUE(origin.server.requests().empty());

  // A sign-in again, and a sync that succeeds, put the status right.
  laptop.connect(origin.remote());
  laptop.store_token(kLiveToken);
  laptop.sync();
  const auto after = laptop.statuses().back();
  EXPECT_EQ(after["state"], "idle");
  EXPECT_EQ(after["text"], "Up to date");
  EXPECT_TRUE(after["last_error"].is_null());
}

TEST_F(RunSpaceSyncTest, AnotherSpaceSyncingIsNoFailureOfThisOne) {
  laptop.store_token(kLiveToken);
  // Claims the one running slot by hand, as a sync of the team space would, so no second sync has
  // to be in progress.
  sync::lock_sync_states(*laptop.tc)->running_space = kTeam;
  EXPECT_EQ(laptop.sync_error(), "A sync is already running");
  // Unlike the refusals above, being turned away by a busy slot publishes nothing and leaves
  // neither an error nor an attempt time on this space.
  EXPECT_TRUE(laptop.statuses().empty());
  EXPECT_FALSE(laptop.entry().last_error);
  EXPECT_FALSE(laptop.entry().last_attempt_at);
  EXPECT_EQ(sync::lock_sync_states(*laptop.tc)->running_space, kTeam);  // not taken from the other space
  EXPECT_TRUE(origin.server.requests().empty());
}

TEST_F(RunSpaceSyncTest, FailuresAfterTheStartAreLoggedScheduledAndPublished) {
  testing::SilentPort silent(testing::SilentPort::Behaviour::NeverAnswer);
  // An idle limit of one second instead of the fixture's 30 makes the silent server time out
  // quickly.
  SyncingComputer slow_network{origin.config(1s), silent.url("me/notes.git")};
  struct Case {
    std::string name;
    // A reference, so the two laptop cases share one computer, and its statuses and log rows pile
    // up from case to case. That is why the loop looks at what came after `before` and at the last
    // row.
    SyncingComputer& computer;
    std::string remote;
    bool token;
    std::string error_start;  // the error begins so
    std::string stored_error_start;
    // The wait also tells the kinds of failure apart in the loop: 600 s stands for an unreachable
    // server, expected as "offline" with "timed out" in the error, and 3600 s for a remote that
    // needs the person, expected as "attention". A new case with another wait would be checked as
    // the second kind.
    std::chrono::seconds wait;
  };
  const Case cases[] = {
      {"a folder remote", laptop, "/srv/shared/notes.git", false, kFolderText, kFolderText, 3600s},
      {"HTTP in capitals", laptop, "HTTP://127.0.0.1/me/notes.git", true, kHttpText, kHttpText, 3600s},
      {"a server that never answers", slow_network, silent.url("me/notes.git"), true,
       "Could not reach the repository (", "Could not reach the repository (", 600s},
  };
  for (const auto& c : cases) {
    SyncingComputer& computer = c.computer;
    computer.connect(c.remote);
    // Comes after connect, because store_token files the token under the remote that git.json
    // names at that moment.
    if (c.token) computer.store_token("tok-for-" + c.name);
    const auto before = computer.statuses().size();
    // The test clock does not move during a sync, even while the silent server uses up a real
    // second. The attempt can therefore equal `started` exactly, and the next one be exactly 600 s
    // or 3600 s later.
    const auto started = computer.tc.clock->monotonic_now();
    const std::string error = computer.sync_error();
    EXPECT_TRUE(error.starts_with(c.error_start)) << c.name << ": " << error;
    if (c.wait == 600s) {
      EXPECT_NE(error.find("timed out"), std::string::npos) << error;
    }

    const auto statuses = computer.statuses();
    // At least two new payloads are needed, one for the start and one for the failure. If two were
    // there before, index 2 is the first new one and has to say "syncing".
    ASSERT_GE(statuses.size(), before + 2) << c.name;
    EXPECT_EQ(statuses[before]["state"], "syncing") << c.name;
    EXPECT_EQ(statuses[before]["text"], "Syncing") << c.name;
    EXPECT_EQ(statuses.back()["state"], c.wait == 600s ? "offline" : "attention") << c.name;
    const auto entry = computer.entry();
    ASSERT_TRUE(entry.last_error) << c.name;
    EXPECT_EQ(statuses.back()["last_error"], *entry.last_error) << c.name;
    EXPECT_TRUE(entry.last_error->starts_with(c.stored_error_start)) << *entry.last_error;
    // The offline sentence says its prefix once.
    EXPECT_EQ(entry.last_error->find("Could not reach the repository", 1), std::string::npos) << *entry.last_error;
    EXPECT_EQ(entry.last_attempt_at, started) << c.name;
    EXPECT_EQ(entry.next_attempt_at, started + c.wait) << c.name;
    // A failed run has to give the slot back, or the next sync would be told that one is already
    // running.
    EXPECT_FALSE(sync::lock_sync_states(*computer.tc)->running_space) << c.name;

    const auto rows = computer.sync_log();
    ASSERT_FALSE(rows.empty()) << c.name;
    EXPECT_EQ(rows.back(), dump_compact(Json{{"mode", "sync"}, {"ok", false}, {"report", {{"error", error}}}}))
        << c.name;
  }
  // The first row belongs to the folder case. Spelling out its raw text pins the stored format,
  // key order included, without going through dump_compact.
  EXPECT_EQ(laptop.sync_log().front(),
            std::string(R"({"mode":"sync","ok":false,"report":{"error":")") + kFolderText + "\"}}");
}

TEST_F(RunSpaceSyncTest, OnlyAnImportThatChangedRecordsMarksTheStatusChanged) {
  laptop.store_token(kLiveToken);
  laptop.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES "
             "('n-from-laptop', 'org-1', 'fact', 'Written on the laptop', '')");
  const auto first = laptop.sync();
  EXPECT_TRUE(first.pushed);
  // A push alone is no change here: the laptop's own record went out and nothing came in.
  EXPECT_FALSE(laptop.statuses().back()["changed"].get<bool>());
  EXPECT_TRUE(origin.last_subject().starts_with("Zelt sync from ")) << origin.last_subject();

  // A second computer with its own database and the same origin, so its first sync has the
  // laptop's record to import.
  SyncingComputer desk{origin.config(), origin.remote()};
  desk.store_token(kLiveToken);
  const auto pulled = desk.sync();
  ASSERT_TRUE(pulled.import_report);
  EXPECT_TRUE(pulled.import_report->changed);
  EXPECT_TRUE(desk.statuses().back()["changed"].get<bool>());

  const auto again = desk.sync();
  // A sync with nothing new may come back without an import report or with one that changed
  // nothing; both pass.
  EXPECT_FALSE(again.import_report && again.import_report->changed);
  EXPECT_FALSE(desk.statuses().back()["changed"].get<bool>());

  // Successes are logged with the report as a JSON value, and leave no error.
  const auto rows = desk.sync_log();
  ASSERT_EQ(rows.size(), 2u);
  const Json row = Json::parse(rows[0]);
  EXPECT_EQ(row["mode"], "sync");
  EXPECT_EQ(row["ok"], true);
  EXPECT_EQ(row["report"], run_report_to_json(pulled));
  EXPECT_FALSE(desk.entry().last_error);
  EXPECT_FALSE(desk.entry().next_attempt_at);
  EXPECT_TRUE(desk.entry().last_sync_at);
}

TEST_F(RunSpaceSyncTest, ATeamSpaceIsSyncedOnlyByItsPeople) {
  laptop.sql(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kTeam +
             "', 'Team', 'team', 'team')");
  const SpaceSyncDir team = build_space_sync_dir(laptop.tc.data_dir, kTeam, true);
  // The team folder gets a working remote with a live token stored for it, so the missing
  // membership is the one thing left to refuse.
  save_git_config(team.dir, laptop.config());
  laptop.store_token(kLiveToken);

  EXPECT_FALSE(is_own_space(*laptop.tc, kTeam));
  try {
    run_space_sync(*laptop.tc, team, laptop.config(), SyncMode::Sync);
    ADD_FAILURE() << "synced a team space without a role";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "This space is not one of yours.");
  }
  const auto statuses = laptop.statuses();
  // Exactly one payload: the refusal comes before the start, so no "syncing" went ahead of it.
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0]["space_id"], kTeam);
  EXPECT_EQ(statuses[0]["state"], "attention");
  EXPECT_EQ(statuses[0]["last_error"], "This space is not one of yours.");
  EXPECT_TRUE(laptop.sync_log().empty());
  EXPECT_FALSE(sync::lock_sync_states(*laptop.tc)->running_space);

  // The member's user_id is org-1, the same id the computer is signed in with as its context.
  laptop.sql(std::string("INSERT INTO space_members (space_id, user_id, role, status) VALUES ('") + kTeam +
             "', 'org-1', 'member', 'active')");
  EXPECT_TRUE(is_own_space(*laptop.tc, kTeam));
  // The membership row is still there, but with nobody signed in it makes the space no one's own.
  sync::set_context_org(*laptop.tc, std::nullopt);
  EXPECT_FALSE(is_own_space(*laptop.tc, kTeam));
}

TEST_F(RunSpaceSyncTest, ALoggedRunRefusesWhatCannotSucceedAndLogsWhatRan) {
  struct Case {
    std::string name;
    std::function<void(GitConfig&)> change;
    std::optional<std::string> token;
    std::string error;
  };
  const Case cases[] = {
      {"a rejected sign-in", [](GitConfig& c) { c.token_rejected_at = "2026-02-01T00:00:00.000Z"; }, kLiveToken,
       "Needs your sign-in: the host no longer accepts the stored one."},
      {"a repository started over elsewhere", [](GitConfig& c) { c.reset_by = "Desk PC"; }, kLiveToken,
       "The repository was started over from Desk PC. Choose how to continue first."},
      {"http", [](GitConfig& c) { c.remote = "http://127.0.0.1/me/notes.git"; }, kLiveToken, kHttpText},
      {"no token", [](GitConfig&) {}, std::nullopt,
       "No token is stored for this repository. Sign in again, or enter one in Settings."},
  };
  for (const auto& c : cases) {
    // The change is made to a copy that is never saved, so each case starts from the laptop's
    // intact git.json and the run has to judge the config it is handed. The token, too, is passed
    // in and not stored.
    GitConfig config = laptop.config();
    c.change(config);
    try {
      run_logged_git_sync(*laptop.tc, laptop.tc.data_dir, laptop.space(), config, c.token);
      ADD_FAILURE() << c.name;
    } catch (const AppError& e) {
      EXPECT_EQ(e.display(), c.error) << c.name;
    }
  }
  // The http case leaves no row here, though the same refusal through run_space_sync is logged:
  // there the caller records the failure.
  EXPECT_TRUE(laptop.sync_log().empty());

  const auto report =
      run_logged_git_sync(*laptop.tc, laptop.tc.data_dir, laptop.space(), laptop.config(), std::string(kLiveToken));
  EXPECT_EQ(report.mode, "sync");
  EXPECT_TRUE(report.pushed);
  const auto rows = laptop.sync_log();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Json::parse(rows[0])["ok"], true);
  // Neither the refusals nor the successful run published a status, since that is left to
  // run_space_sync.
  EXPECT_TRUE(laptop.statuses().empty());
}

}  // namespace
}  // namespace zelt::git_sync
