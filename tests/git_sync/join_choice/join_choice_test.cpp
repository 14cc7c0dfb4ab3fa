// Answering the join question: the modes it takes, a space that never
// started over, a branch that is gone, a failed first sync and a running sync.
#include <gtest/gtest.h>

#include "git_sync/join_choice/repository_reset.h"
#include "git_sync/remote/git_network.h"
#include "git_sync/start_over/started_over_fixture.h"
#include "git_sync/sync_markers.h"
#include "sync/space/sync_lock.h"

namespace zelt::git_sync {
namespace {

using testing::run_git;
using testing::StartedOverStory;

// Adds the shared starting point for the tests in which Lab must choose how to continue after
// Desk's start-over.
class JoinChoiceTest : public StartedOverStory {
 protected:
  // Lab's syncs are refused: Desk started the repository over.
  void lab_started_over() {
    // The order matters: both computers must be connected before Desk starts over, or Lab would
    // have no earlier state to be refused for.
    both_connected();
    ASSERT_TRUE(start_over(desk).ok);
    lab_finds_it_started_over();
  }
};

TEST_F(JoinChoiceTest, OnlyTheThreeModesAsWrittenAreAnswers) {
  desk.node("n-desk");
  ASSERT_TRUE(connect(desk).ok);
  // The mode is compared as written: a capital letter or a leading blank is enough to have it
  // refused, and the refusal lists the accepted words.
  for (const char* mode : {"Replace", "ADD", " mirror", ""}) {
    const Answer answer = join(desk, mode);
    ASSERT_FALSE(answer.ok) << mode;
    EXPECT_EQ(answer.value, "Choose replace, add or mirror") << mode;
  }
}

TEST_F(JoinChoiceTest, ASpaceThatNeverStartedOverSyncsWithTheModeAndKeepsItsFolderAndConfiguration) {
  desk.node("n-desk");
  ASSERT_TRUE(connect(desk).ok);
  lab.node("n-lab");
  const Answer asked = connect(lab);
  ASSERT_TRUE(asked.ok) << asked.value;
  // Lab has a node of its own and the repository already holds Desk's, so connecting stops with a
  // question instead of syncing.
  ASSERT_EQ(asked.value["needs_choice"], true);
  const auto git_json = read_file(lab.sync_dir() / "git.json");
  // A stray file inside .git works as a tracer: it would be lost if the join rebuilt the
  // repository folder instead of syncing in place.
  write_file(lab.sync_dir() / "repo" / ".git" / "kept-by-lab", "x");

  const Answer joined = join(lab, "add");
  ASSERT_TRUE(joined.ok) << joined.value;
  EXPECT_EQ(joined.value["needs_choice"], false);
  EXPECT_TRUE(std::filesystem::exists(lab.sync_dir() / "repo" / ".git" / "kept-by-lab"));
  EXPECT_EQ(read_file(lab.sync_dir() / "git.json"), git_json);
  // Both nodes are in Lab's database afterwards, so "add" brought in Desk's content without
  // dropping Lab's own.
  EXPECT_EQ(lab.count("SELECT COUNT(*) FROM kb_nodes WHERE id IN ('n-desk', 'n-lab')"), 2);
}

TEST_F(JoinChoiceTest, ABranchThatIsGoneLeavesARepositoryWithoutCommitsAndTheJoinGoesOn) {
  lab_started_over();
  // Leaves an older base in place, so the marker check after the reset has something to find
  // removed.
  write_file(lab.sync_dir() / "base-commit", "old");
  // Deletes the branch straight in the bare repository, so the reset finds a remote that answers
  // but has no main to check out.
  run_git(origin.bare, {"update-ref", "-d", "refs/heads/main"});
  const auto config = *lab.git_json();
  reset_repository_from_remote(lab.sync_dir(), config, std::string(testing::kConnectToken),
                               git_network(lab.tc->config().hosts));
  // With no commit behind HEAD, git rev-parse --verify fails and run_git throws.
  EXPECT_THROW(run_git(lab.sync_dir() / "repo", {"rev-parse", "--verify", "HEAD"}), std::runtime_error);
  EXPECT_EQ(read_marker(lab.sync_dir(), kNoBaseMarker), "");
  EXPECT_FALSE(marker_exists(lab.sync_dir(), kBaseCommitMarker));

  const Answer joined = join(lab, "add");
  ASSERT_TRUE(joined.ok) << joined.value;
  EXPECT_FALSE(lab.git_json()->reset_by.has_value());
  // The old branch was deleted above, so the single commit on the remote was made by this join's
  // sync.
  EXPECT_EQ(origin.commits(), 1);
}

TEST_F(JoinChoiceTest, AFailedFirstSyncLeavesTheSpaceStartedOver) {
  lab_started_over();
  // A refused sign-in does not stop the rebuild, but the first sync refuses it.
  set_config(lab, [](GitConfig& c) { c.token_rejected_at = "2026-03-01T00:00:00Z"; });
  const Answer joined = join(lab, "add");
  ASSERT_FALSE(joined.ok) << joined.value.dump();
  EXPECT_TRUE(marker_exists(lab.sync_dir(), kNoBaseMarker));
  // The rebuild did happen: Lab's HEAD is already the remote's main, although the sync after it
  // failed.
  EXPECT_EQ(head_of(lab), run_git(origin.bare, {"rev-parse", "main"}));
  EXPECT_EQ(lab.git_json()->reset_by, "Desk");
  set_config(lab, [](GitConfig& c) { c.token_rejected_at.reset(); });
  // Once the rejected sign-in is cleared, an ordinary sync is still refused because of the
  // start-over, so the user can answer the question again.
  EXPECT_EQ(run(lab).value, "The repository was started over from Desk. Choose how to continue first.");
}

TEST_F(JoinChoiceTest, TheRebuildWaitsForNoSyncAndLeavesTheRepositoryWhileOneRuns) {
  lab_started_over();
  write_file(lab.sync_dir() / "repo" / ".git" / "kept-by-lab", "x");
  const auto head = head_of(lab);
  {
    // The result must stay bound to a name: it holds the sync slot until the inner block ends, and
    // a discarded temporary would release it at once.
    const auto held = sync::try_begin_sync(*lab.tc);
    const Answer joined = join(lab, "add");
    ASSERT_FALSE(joined.ok);
    EXPECT_EQ(joined.value, "A sync is already running");
  }
  // The tracer file, HEAD and reset_by are all as before, so the refusal came before the rebuild
  // touched anything.
  EXPECT_TRUE(std::filesystem::exists(lab.sync_dir() / "repo" / ".git" / "kept-by-lab"));
  EXPECT_EQ(head_of(lab), head);
  EXPECT_EQ(lab.git_json()->reset_by, "Desk");
}

}  // namespace
}  // namespace zelt::git_sync
