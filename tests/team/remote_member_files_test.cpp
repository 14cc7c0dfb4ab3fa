/*
 * Tests read_remote_member_files against the repositories that the HttpsRepositories fixture
 * serves: which member files come back, which local state may change, and when no request may go
 * out. read() uses the local repository's folder and config with the test token, and ids()
 * flattens the result to "user|role" for comparison. push_from_other() commits from a second
 * clone, so the local repository can learn of those files only by reading the remote.
 */
#include "team/remote_member_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "git_sync/remote/https_fixture.h"
#include "git_sync/sync_folder_lock.h"
#include "support/http_server.h"

namespace zelt::team {
namespace {

using testing::error_of;
using testing::kGitToken;

std::string member_json(const std::string& id, const std::string& role) {
  return sync::write_member_json(
      {id, "Name " + id, role, "active", "2026-01-01T00:00:00.000Z", "2026-01-02T00:00:00.000Z", std::nullopt,
       std::nullopt});
}

struct RemoteMemberFilesTest : ::testing::Test, testing::HttpsRepositories {
  std::vector<sync::MemberFile> read() {
    return read_remote_member_files(local->sync_dir, local->config, std::string(kGitToken), network);
  }
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const auto& m : read()) out.push_back(m.user_id + "|" + m.role);
    return out;
  }
  // The other computer's next commit on the served branch.
  void push_from_other(const std::vector<std::pair<std::string, std::optional<std::string>>>& files) {
    testing::GitClone other(origin.string(), tmp / "other");
    other.commit(files);
    other.push();
  }
};

TEST_F(RemoteMemberFilesTest, ABranchWithoutMembersGivesNone) {
  EXPECT_TRUE(read().empty());
  local->config.branch = "elsewhere";
  EXPECT_TRUE(read().empty()) << "no such branch";
}

TEST_F(RemoteMemberFilesTest, OnlyTheReadableMemberFilesCount) {
  // The README and the broken JSON are dropped without failing the whole read. user-b is pushed
  // before user-a, so the expected result also shows that the order of the commit's list plays no
  // part.
  push_from_other({{"members/README.md", "# who is in"},
                   {"members/x.json", "{\"user_id\":"},
                   {"members/user-b.json", member_json("user-b", "member")},
                   {"members/user-a.json", member_json("user-a", "owner")}});
  EXPECT_EQ(ids(), (std::vector<std::string>{"user-a|owner", "user-b|member"}));
}

TEST_F(RemoteMemberFilesTest, OnlyTheRemoteTrackingBranchMoves) {
  // An unpushed commit and an uncommitted file give the read something to damage: a merge, reset
  // or checkout would move head, lose the draft or bring in the member file.
  local->write("notes.md", "mine");
  local->commit();
  local->write("draft.md", "not committed");
  const auto head = local->head();
  push_from_other({{"members/user-a.json", member_json("user-a", "owner")}});
  ASSERT_EQ(read().size(), 1u);
  EXPECT_EQ(local->head(), head);
  EXPECT_EQ(local->read("draft.md"), "not committed");
  EXPECT_FALSE(local->has("members/user-a.json")) << "the working tree is not touched";
  git_reference* raw = nullptr;
  ASSERT_EQ(git_reference_lookup(&raw, local->repo.get(), "refs/remotes/origin/main"), 0);
  git_sync::Reference tracking(raw);
  EXPECT_NE(git_sync::oid_text(*git_reference_target(tracking.get())), head);
}

TEST_F(RemoteMemberFilesTest, WhileAnotherProcessSyncsTheFolderNothingIsFetched) {
  push_from_other({{"members/user-a.json", member_json("user-a", "owner")}});
  // Counted after the push, so from here on only the read itself can change the number.
  const auto before = server.requests().size();
  {
    // Held just to the end of this block, because the ids() call below needs the folder free
    // again.
    const git_sync::SyncFolderLock elsewhere = git_sync::lock_sync_folder(local->sync_dir);
    EXPECT_EQ(error_of([&] { read(); }), "A sync is already running");
  }
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_EQ(ids(), (std::vector<std::string>{"user-a|owner"})) << "once it lets go";
}

TEST(RemoteMemberFilesHttpTest, ATokenNeverGoesOverPlainHttp) {
  testing::TestHttpServer plain;
  testing::TempDir tmp;
  const auto remote = plain.url("team/space.git");
  // Guards the test's premise: with an https address the refusal below would prove nothing.
  ASSERT_TRUE(remote.starts_with("http://"));
  testing::LocalRepository local(tmp / "sync", remote);
  const auto error = error_of([&] {
    read_remote_member_files(local.sync_dir, local.config, std::string(kGitToken), testing::test_git_network());
  });
  EXPECT_TRUE(error.starts_with("Zelt syncs over https only")) << error;
  // The empty request list shows that the refusal comes before any request is sent, so the token
  // has had no chance to leave.
  EXPECT_TRUE(plain.requests().empty());
}

}  // namespace
}  // namespace zelt::team
