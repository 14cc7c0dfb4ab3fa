// What the sync card shows of a space: git_sync_config's configuration and
// token, and git_sync_status's overview of the repository on this computer.
#include <gtest/gtest.h>

#include <thread>

#include "core/db/slot.h"
#include "core/files.h"
#include "git_sync/card/card_fixture.h"
#include "support/git_repository.h"
#include "sync/history/sync_log.h"

namespace zelt::git_sync {
namespace {

using testing::CardComputer;
using testing::card_git_config;
using testing::kCardPerson;

// Puts a git.json, kept tokens, sync log rows or a repository folder on a test computer, runs one
// of the card's two read commands and compares the JSON it answers. The plain tests call
// git_sync_config; the fixture tests share one laptop within a test, fill it through log() and
// read it through status(). Whatever a test needs must be in place before the command runs.
constexpr const char* kRemote = "https://127.0.0.1:9/group/notes.git";
constexpr const char* kKeychainWarning = "keychain cannot be read";

// The test expects false here, so kKeychainWarning has to stay a part of the logged message; with
// other words the check would pass whatever happened.
bool warned_about_keychain(CardComputer& c) {
  for (const auto& line : c.tc.log->lines())
    if (line.message.find(kKeychainWarning) != std::string::npos) return true;
  return false;
}

TEST(SyncConfigViewTest, ConfigAndTokenAsTheCardShowsThem) {
  GitConfig rejected = card_git_config(kRemote);
  rejected.token_rejected_at = "2026-04-30T10:00:00.000Z";
  GitConfig folder = card_git_config("/srv/zelt/notes.git");
  folder.host_kind = "share";
  struct Case {
    std::string name;
    std::optional<GitConfig> config;
    bool token_kept;
    bool keychain_unreachable;
    bool has_token;
  };
  // has_token is not simply whether a token is kept: without a git.json or after a refused sign-in
  // it is false although one is kept, and for a folder remote it is true with none kept.
  const Case cases[] = {
      {"no git.json", std::nullopt, true, false, false},
      {"a kept token", card_git_config(kRemote), true, false, true},
      {"no kept token", card_git_config(kRemote), false, false, false},
      {"a refused sign-in, a token still kept", rejected, true, false, false},
      {"a folder remote, the keychain out of reach", folder, false, true, true},
  };
  for (const auto& c : cases) {
    // A new computer for each case: the token kept in the second would otherwise still be there in
    // the third, which expects none.
    CardComputer laptop;
    if (c.config) laptop.save(*c.config);
    if (c.token_kept) laptop.keep(kRemote, "glpat-kept");
    if (c.keychain_unreachable) laptop.tc.secrets->make_unreachable("no Secret Service");
    const Answer answer = laptop.on_space("git_sync_config");
    ASSERT_TRUE(answer.ok) << c.name << ": " << answer.value;
    EXPECT_EQ(answer.value, git_config_reply_json(c.config, c.has_token)) << c.name;
    EXPECT_EQ(answer.value.begin().key(), "config") << c.name;
    EXPECT_FALSE(warned_about_keychain(laptop)) << c.name;  // a folder remote never asks it
  }
}

TEST(SyncConfigViewTest, AnUnreadableGitJsonIsNoConfiguration) {
  CardComputer laptop;
  // The JSON breaks off after the colon; the command still succeeds and answers as if there were
  // no file.
  testing::write_file_making_folders(laptop.sync_dir() / "git.json", "{\"remote\": ");
  const Answer answer = laptop.on_space("git_sync_config");
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(dump_compact(answer.value), R"({"config":null,"has_token":false})");
}

class RepositoryOverviewTest : public ::testing::Test {
 protected:
  // The clock moves on a second before each row, so that no two rows are written at the same clock
  // time.
  void log(const std::string& kind, const Json& report) {
    laptop.tc.clock->advance(std::chrono::seconds(1));
    db::with_database(laptop.tc->database(), [&](db::Connection& conn) {
      insert_sync_log(*laptop.tc, conn, kCardPerson, kind, std::nullopt, std::nullopt, report);
    });
  }
  // A fatal ASSERT needs a void function, hence EXPECT_TRUE: after a failed answer the test goes
  // on with the error value.
  Json status() {
    const Answer answer = laptop.on_space("git_sync_status");
    EXPECT_TRUE(answer.ok) << answer.value;
    return answer.value;
  }
  CardComputer laptop;
};

TEST_F(RepositoryOverviewTest, ANeverConnectedSpaceStillNamesThisComputerAndItsLastSync) {
  log("sync", Json{{"pushed", true}});
  const Json s = status();
  std::vector<std::string> keys;
  // Collecting the keys in iteration order pins their order as well as their presence. "machines"
  // before "last" is not alphabetical, so Json has to keep the order of insertion.
  for (auto it = s.begin(); it != s.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"config", "has_token", "machine", "machines", "last", "repo_bytes",
                                            "head"}));
  EXPECT_EQ(s["config"], nullptr);
  EXPECT_EQ(s["has_token"], false);
  EXPECT_EQ(s["machines"], Json::array());
  EXPECT_EQ(s["repo_bytes"], 0);
  EXPECT_EQ(s["head"], nullptr);
  EXPECT_EQ(s["machine"]["id"].get<std::string>().size(), 36u);
  EXPECT_TRUE(s["machine"].contains("name"));
  EXPECT_TRUE(s["machine"].contains("created_at"));
  EXPECT_EQ(s["last"]["kind"], "sync");
  EXPECT_EQ(s["last"]["report"], (Json{{"pushed", true}}));
}

TEST_F(RepositoryOverviewTest, TheTokenRuleIsTheConfigurationsOne) {
  GitConfig folder = card_git_config("/srv/zelt/notes.git");
  GitConfig rejected = card_git_config(kRemote);
  rejected.token_rejected_at = "2026-04-30T10:00:00.000Z";
  // Kept once for all cases, so that only the saved configuration differs: the last case shows
  // has_token true again once token_rejected_at is gone.
  laptop.keep(kRemote, "glpat-kept");
  struct Case {
    std::string name;
    GitConfig config;
    bool has_token;
  };
  for (const auto& c : {Case{"a folder remote", folder, true}, Case{"a refused sign-in", rejected, false},
                        Case{"a kept token", card_git_config(kRemote), true}}) {
    laptop.save(c.config);
    const Json s = status();
    EXPECT_EQ(s["has_token"], c.has_token) << c.name;
    EXPECT_EQ(s["config"], git_config_json(c.config)) << c.name;
  }
}

// Asking the keychain (or measuring a large repository) can take long: the
// database stays free for everyone else meanwhile.
TEST_F(RepositoryOverviewTest, TheDatabaseStaysFreeWhileTheKeychainIsAsked) {
  laptop.save(card_git_config(kRemote));
  log("sync", Json{{"pushed", true}});
  // With reads held, the command blocks inside the keychain, so it needs a thread of its own. The
  // query below runs only once a read is waiting, which is the moment the database must be free.
  laptop.tc.secrets->hold_reads();
  Answer answer;
  std::thread overview([&] { answer = laptop.on_space("git_sync_status"); });
  while (laptop.tc.secrets->reads_waiting() == 0) std::this_thread::yield();
  const auto rows = db::with_database(laptop.tc->database(), [](db::Connection& c) {
    return c.query_int("SELECT count(*) FROM sync_log").value_or(-1);
  });
  EXPECT_EQ(rows, 1);
  // Must come before join(), which would otherwise wait forever for the held read.
  laptop.tc.secrets->release_reads();
  overview.join();
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value["last"]["report"], (Json{{"pushed", true}}));
}

TEST_F(RepositoryOverviewTest, TheLastSyncIsSoughtOnlyAmongTheTwentyNewestRows) {
  log("sync", Json{{"old", true}});
  // Ten imports and nine exports make the sync row the 20th newest; one more export makes it the
  // 21st, and "last" becomes null.
  for (int i = 0; i < 19; ++i) log(i % 2 ? "export" : "import", Json::object());
  EXPECT_EQ(status()["last"]["report"], (Json{{"old", true}}));  // the 20th newest row
  log("export", Json::object());
  EXPECT_EQ(status()["last"], nullptr);
}

TEST_F(RepositoryOverviewTest, AJoinedRepositoryShowsItsComputersSizeAndHead) {
  laptop.save(card_git_config(kRemote));
  const auto repo_dir = laptop.sync_dir() / "repo";
  {
    testing::TestRepository fresh(repo_dir);
    const Json empty = status();
    EXPECT_EQ(empty["head"], nullptr);  // a new repository stands on no commit
    EXPECT_EQ(empty["machines"], Json::array());
  }
  testing::TestRepository joined(repo_dir);
  const std::string id = joined.commit({{"manifest.json", "{}"}});
  // Written after the commit and never committed, so the list of computers comes from the files in
  // the folder, not from the head commit.
  testing::write_file_making_folders(repo_dir / "machines" / "a.json",
                    R"({"id":"m-a","name":"Desk","app_version":"1.0.0","last_export":"2026-04-01T00:00:00.000Z"})");
  testing::write_file_making_folders(repo_dir / "machines" / "b.json",
                    R"({"id":"m-b","name":"Lab","app_version":"1.1.0","last_export":"2026-04-20T00:00:00.000Z"})");
  const Json s = status();
  EXPECT_EQ(s["head"], id.substr(0, 10));
  // Sorted by last_export, newest first: b.json of 20 April comes before a.json of 1 April.
  EXPECT_EQ(s["machines"],
            Json::parse(R"([{"id":"m-b","name":"Lab","app_version":"1.1.0","last_export":"2026-04-20T00:00:00.000Z"},
                            {"id":"m-a","name":"Desk","app_version":"1.0.0","last_export":"2026-04-01T00:00:00.000Z"}])"));
  EXPECT_GT(s["repo_bytes"].get<std::uint64_t>(), 0u);
}

}  // namespace
}  // namespace zelt::git_sync
