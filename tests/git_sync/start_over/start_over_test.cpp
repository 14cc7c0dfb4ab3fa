// Starting a repository over: what stops it before anything changes, what a
// refused push leaves, and the folders an earlier attempt left behind.
#include <gtest/gtest.h>

#include "git_sync/connect/typed_token.h"
#include "git_sync/start_over/forced_push.h"
#include "git_sync/start_over/started_over_fixture.h"
#include "sync/space/sync_lock.h"
#include "sync/tree/record_files.h"

namespace zelt::git_sync {
namespace {

using testing::ConnectingComputer;
using testing::GitClone;
using testing::run_git;
using testing::StartedOverStory;

constexpr const char* kTeam = "3c2b1a09-8f7e-4d6c-9b5a-4e3f2d1c0b9a";

class StartOverTest : public StartedOverStory {
 protected:
  // A failed ASSERT returns from this helper only, and the calling test runs on.
  void desk_connected() {
    desk.node("n-desk");
    const Answer first = connect(desk);
    ASSERT_TRUE(first.ok) << first.value;
  }
  // Tests take this number before a start over and compare it afterwards, to see whether the
  // attempt left a row in the sync log.
  std::size_t log_rows() { return desk.sync_log().size(); }
};

TEST_F(StartOverTest, AHostWithoutTheBranchTakesTheFreshCommitAsTheBranch) {
  desk_connected();
  // Deletes the branch on the host while Desk still has its own repository, so there is no old tip
  // to replace and the start over has to create the branch.
  run_git(origin.bare, {"update-ref", "-d", "refs/heads/main"});
  const Answer answer = start_over(desk);
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(origin.commits(), 1);
  EXPECT_EQ(answer.value["commit"], run_git(origin.bare, {"rev-parse", "main"}).substr(0, 40));
}

TEST_F(StartOverTest, APersonalSpaceIsRefusedWhileTheRepositoryHoldsChatRecordsThatCannotBePlacedHere) {
  desk_connected();
  // A second clone plays another laptop. What it pushes is unknown to Desk until the start over
  // itself looks at the host.
  GitClone other(origin.bare.string(), origin.tmp / "other");
  const auto record = [](const std::string& table, const std::string& id, Json row) {
    return sync::write_record_json(sync::Record{table, id, std::nullopt, "m-other", std::move(row)});
  };
  // The session belongs to a space Desk has not joined, and the message hangs on that session.
  // Together they make the 2 in the refusal; replacing the history would have lost both.
  other.commit({{"records/chat_sessions/s-away.json",
                 record("chat_sessions", "s-away", {{"id", "s-away"}, {"space_id", "space-not-joined"}})},
                {"records/chat_messages/m-away.json",
                 record("chat_messages", "m-away", {{"id", "m-away"}, {"session_id", "s-away"}})}});
  other.push();
  const auto before = origin.commits();
  const auto rows = log_rows();

  const Answer answer = start_over(desk);
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.value,
            "2 chat records from your other laptops are not on this one yet: they wait for a team space this laptop "
            "has not joined, or for one of its cases. Join that team space here first, or start over from a laptop "
            "that has them.");
  EXPECT_EQ(origin.commits(), before);
  EXPECT_FALSE(std::filesystem::exists(desk.sync_dir() / "repo-new"));
  // This refusal comes after the attempt has begun and is logged, unlike the one for a sync that
  // is already running.
  EXPECT_EQ(log_rows(), rows + 1);
}

TEST_F(StartOverTest, ATeamSpaceIsNotRefusedForChatRecordsThatWouldWaitHere) {
  const auto team_bare = testing::make_bare_repository(origin.tmp / "served", "me/team.git");
  const auto remote = origin.server.url("me/team.git");
  desk.join_team(kTeam);
  // The token and the settings are stored by hand here instead of going through the connect form,
  // and both must be in place before the start over needs to sign in to the host.
  store_typed_token(*desk.tc, remote, testing::kConnectToken);
  GitConfig config;
  config.remote = remote;
  config.transport = "https";
  config.branch = "main";
  config.author_name = "Zelt on Desk";
  config.author_email = "desk@example.com";
  config.host_kind = "github";
  save_git_config(desk.sync_dir(kTeam), config);
  // The team's repository is still empty, so this first start over creates its branch. The second
  // one below then meets a history with a foreign chat record in it.
  const Answer first = start_over(desk, kTeam);
  ASSERT_TRUE(first.ok) << first.value;

  GitClone other(team_bare.string(), origin.tmp / "other");
  other.commit({{"records/chat_sessions/s-away.json",
                 sync::write_record_json(sync::Record{"chat_sessions", "s-away", std::nullopt, "m-other",
                                                      {{"id", "s-away"}, {"space_id", "space-not-joined"}}})}});
  other.push();
  const Answer again = start_over(desk, kTeam);
  ASSERT_TRUE(again.ok) << again.value;
  // One commit means that the pushed chat record did not hold the team's start over back. The
  // newline is part of git's output.
  EXPECT_EQ(run_git(team_bare, {"rev-list", "--count", "main"}), "1\n");
}

// A kind of host and how the refusal must end for it.
struct RefusalCase {
  std::string host_kind;
  std::string ending;
};

class StartOverRefusedTest : public StartOverTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(StartOverRefusedTest, ARefusedForcedPushChangesNothingButTheLog) {
  desk_connected();
  // Only the recorded kind changes; the repository is still served by the same test origin. The
  // hint therefore depends on the settings, not on the address.
  set_config(desk, [&](GitConfig& c) { c.host_kind = GetParam().host_kind; });
  testing::refuse_pushes(origin.bare, "protected");
  // A start over that succeeds removes this file. Finding it unchanged shows that the old
  // bookkeeping is not cleared when the push is refused.
  write_file(desk.sync_dir() / "base-commit", "kept");
  const auto head = head_of(desk);
  const auto rows = log_rows();

  const Answer answer = start_over(desk);
  ASSERT_FALSE(answer.ok);
  const std::string text = answer.value.get<std::string>();
  // Only the start and the end of the text are fixed, because the words between them are the
  // reason the host gave.
  EXPECT_EQ(text.rfind("The host refused to start over: refs/heads/main: ", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with(GetParam().ending)) << text;
  EXPECT_FALSE(std::filesystem::exists(desk.sync_dir() / "repo-new"));
  EXPECT_EQ(head_of(desk), head);
  EXPECT_EQ(read_file(desk.sync_dir() / "base-commit"), "kept");
  const auto log = desk.sync_log();
  ASSERT_EQ(log.size(), rows + 1);
  // The log row must carry exactly the text the caller got, with the keys in this order.
  EXPECT_EQ(log.back(), dump_compact(Json{{"ok", false}, {"mode", "push"}, {"report", {{"error", text}}}}));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, StartOverRefusedTest,
    ::testing::Values(RefusalCase{"gitlab",
                                  ". GitLab may protect the branch against this: in the project's settings, under "
                                  "Repository and Protected branches, allow force push on main for Maintainers, then "
                                  "start over again."},
                      RefusalCase{"github", "."}),
    [](const auto& info) { return info.param.host_kind; });

TEST(StartOverRefusal, TheGitlabHintNamesTheConfiguredBranch) {
  struct Case {
    std::string host_kind;
    std::string branch;
    std::string text;
  };
  const std::string hint =
      " GitLab may protect the branch against this: in the project's settings, under Repository and Protected "
      "branches, allow force push on {} for Maintainers, then start over again.";
  // Puts the branch name in place of the {} in the hint; the 2 is the length of that mark. For
  // trunk the text reads "allow force push on trunk for Maintainers".
  const auto with = [&](const std::string& branch) { return hint.substr(0, hint.find("{}")) + branch + hint.substr(hint.find("{}") + 2); };
  // Several refusals are joined by "; " and closed with one full stop, before any hint. The kind
  // is compared with its case, so "GitLab" gets no hint.
  const Case cases[] = {
      {"gitlab", "main", "The host refused to start over: a: no; b: no." + with("main")},
      {"gitlab", "trunk", "The host refused to start over: a: no; b: no." + with("trunk")},
      {"GitLab", "main", "The host refused to start over: a: no; b: no."},
      {"github", "main", "The host refused to start over: a: no; b: no."},
  };
  for (const auto& c : cases) {
    GitConfig config;
    config.host_kind = c.host_kind;
    config.branch = c.branch;
    EXPECT_EQ(start_over_refusal({"a: no", "b: no"}, config), c.text) << c.host_kind << " " << c.branch;
  }
}

TEST_F(StartOverTest, ARunningSyncRefusesItWithoutALogRow) {
  desk_connected();
  const auto rows = log_rows();
  // Held until the test ends, so the start over meets a taken lock.
  const auto held = sync::try_begin_sync(*desk.tc);
  const Answer answer = start_over(desk);
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "A sync is already running");
  // An attempt that never got the lock is not an attempt worth a row, so the count must stay the
  // same.
  EXPECT_EQ(log_rows(), rows);
}

TEST_F(StartOverTest, ARejectedSignInIsRefusedBeforeAnyFolderIsTouched) {
  desk_connected();
  set_config(desk, [](GitConfig& c) { c.token_rejected_at = "2026-03-01T00:00:00Z"; });
  // A leftover that a start over would clear away first. That it survives shows the sign-in is
  // checked before the folders are cleaned.
  write_file(desk.sync_dir() / "repo-new" / "left", "x");
  const Answer answer = start_over(desk);
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "Needs your sign-in first.");
  EXPECT_TRUE(std::filesystem::exists(desk.sync_dir() / "repo-new" / "left"));
}

TEST_F(StartOverTest, AMemberWhoIsNotAnOwnerIsRefused) {
  // Desk's person is an active member of the team, so it is the role that refuses them, not a
  // missing membership.
  desk.sql(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kTeam +
           "', 'Team', 'team', 'team');"
           "INSERT INTO space_members (space_id, user_id, role, status) VALUES ('" + kTeam + "', '" + desk.person +
           "', 'member', 'active')");
  const Answer answer = start_over(desk, kTeam);
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "Only an owner of the team space can start it over.");
}

TEST_F(StartOverTest, FoldersLeftByAnEarlierAttemptAreRemovedFirst) {
  desk_connected();
  write_file(desk.sync_dir() / "repo-new" / "left", "x");
  write_file(desk.sync_dir() / "repo-old" / "left", "x");
  const Answer answer = start_over(desk);
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_FALSE(std::filesystem::exists(desk.sync_dir() / "repo-new"));
  EXPECT_FALSE(std::filesystem::exists(desk.sync_dir() / "repo-old"));
  // If the new repository had been built on top of the leftover folder, this file would have moved
  // along with it into repo.
  EXPECT_FALSE(std::filesystem::exists(desk.sync_dir() / "repo" / "left"));
}

TEST(RepositorySwap, AFailedSecondRenameBringsTheOldRepositoryBack) {
  testing::TempDir tmp;
  const auto dir = tmp / "sync";
  // The HEAD files hold plain words instead of git data; they only show which folder ended up
  // where.
  StartedOverStory::write_file(dir / "repo" / "HEAD", "old");
  StartedOverStory::write_file(dir / "repo-new" / "HEAD", "new");
  int calls = 0;
  // Stands in for the real rename and fails on the second call alone. The first has taken effect
  // by then, and later calls work again, so the way back is not blocked.
  const RenameFolder failing_second = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
    if (++calls == 2) throw AppError::io("No space left on device");
    std::filesystem::rename(from, to);
  };
  try {
    swap_in_new_repository(dir, failing_second);
    // Reached only if the error was swallowed, which would hide from the caller that the old
    // repository is still the one in use.
    FAIL() << "the swap went through";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "IO error: No space left on device");
  }
  EXPECT_EQ(StartedOverStory::read_file(dir / "repo" / "HEAD"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir / "repo-old"));
  // The new repository is still in its own folder after the failure; only the swap was undone.
  EXPECT_EQ(StartedOverStory::read_file(dir / "repo-new" / "HEAD"), "new");
}

}  // namespace
}  // namespace zelt::git_sync
