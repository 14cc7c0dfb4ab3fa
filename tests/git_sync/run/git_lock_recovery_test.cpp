// Two computers through one origin, where one computer's run was killed while
// git wrote a ref or the index (or the computer lost power then): the lock
// file left behind stops nothing, while a lock that a live program holds and
// the sync folder held by another process are left alone.
#include <gtest/gtest.h>

#include "git_sync/run/run_fixture.h"
#include "git_sync/start_over/start_over.h"
#include "git_sync/sync_folder_lock.h"
#include "support/git_command.h"
#include "support/other_process.h"

namespace zelt::git_sync {
namespace {

namespace fs = std::filesystem;
using zelt::testing::has_warning;
using zelt::testing::run_git;
using zelt::testing::SyncComputer;
using zelt::testing::SyncOrigin;

std::string removed_warning(const std::string& lock) {
  return "Removed " + lock + ", which an interrupted sync or git command had left in the repository.";
}

struct GitLockRecoveryTest : ::testing::Test {
  GitLockRecoveryTest() {
    a.node("n1", "Pump seal");
    EXPECT_TRUE(a.run().pushed);
    EXPECT_TRUE(b.run().pushed);
    edit_on_both("first");
  }
  // Each computer edits a node of its own; A's edit reaches the origin.
  void edit_on_both(const std::string& name) {
    for (auto* c : {&a, &b}) c->t.clock->advance(std::chrono::minutes(10));
    ++rounds;
    const std::string at = "2026-03-01T1" + std::to_string(rounds) + ":00:00.000Z";
    a.node("n2", "Edited on A, " + name, at);
    b.node("n3", "Edited on B, " + name, at);
    EXPECT_TRUE(a.run().committed);
    round_name = name;
  }
  void plant_in_b(const std::string& lock) const {
    fs::create_directories((b.workdir() / lock).parent_path());
    write_file_atomic(b.workdir() / lock, "");
  }
  bool b_has(const std::string& lock) const { return fs::exists(b.workdir() / lock); }
  // After B's run, A runs again, and both hold both edits of the round.
  void expect_converged() {
    ASSERT_TRUE(a.run().import_report.has_value());
    for (auto* c : {&a, &b}) {
      EXPECT_EQ(c->text("SELECT content FROM kb_nodes WHERE id = 'n2'"), "Edited on A, " + round_name) << c->machine.name;
      EXPECT_EQ(c->text("SELECT content FROM kb_nodes WHERE id = 'n3'"), "Edited on B, " + round_name) << c->machine.name;
    }
    EXPECT_EQ(a.head(), b.head());
  }

  SyncOrigin origin;
  SyncComputer a{"Lab Mac", "m-a", origin.url()};
  SyncComputer b{"Fab PC", "m-b", origin.url()};
  int rounds = 0;
  std::string round_name;
};

// Each of these alone stops every later run of a repository without the
// clearing: the fetch, the merge and the commit write them.
TEST_F(GitLockRecoveryTest, ALockLeftByAKilledRunIsRemovedWithAWarningAndTheComputersConverge) {
  for (const std::string lock :
       {".git/refs/remotes/origin/main.lock", ".git/refs/heads/main.lock", ".git/index.lock", ".git/HEAD.lock"}) {
    SCOPED_TRACE(lock);
    edit_on_both(lock);
    plant_in_b(lock);
    const auto report = b.run();
    EXPECT_TRUE(has_warning(report, removed_warning(lock)));
    EXPECT_TRUE(report.committed);
    EXPECT_TRUE(report.pushed);
    EXPECT_FALSE(b_has(lock));
    expect_converged();
  }
  const auto tree = run_git(origin.bare, {"ls-tree", "-r", "--name-only", "main"});
  EXPECT_EQ(tree.find(".lock"), std::string::npos) << "the folder's own lock lives beside the repository";
}

TEST_F(GitLockRecoveryTest, ALockALiveProgramHoldsOpenIsLeftAloneAndTheRunRefusesUntilItEnds) {
  const std::string lock = ".git/refs/remotes/origin/main.lock";
  plant_in_b(lock);
  const std::string head = b.head();
  {
    auto git = testing::OtherProcess::holding_open(b.workdir() / lock);
    EXPECT_EQ(b.run_error(), "Git is already running in this space's repository (" + lock +
                                 " is taken); Zelt syncs once it is done.");
    EXPECT_TRUE(b_has(lock));
    EXPECT_EQ(b.head(), head);
    EXPECT_EQ(b.count("SELECT count(*) FROM kb_nodes WHERE id = 'n2'"), 0);
  }
  EXPECT_TRUE(has_warning(b.run(), removed_warning(lock)));
  expect_converged();
}

// The person's own `git commit -a` in the space's repository, waiting in its
// editor for eleven minutes: git holds index.lock closed all the while. The
// sync leaves it alone, and the person's commit goes through and out.
TEST_F(GitLockRecoveryTest, APersonsGitCommitWaitingInItsEditorKeepsItsLockHoweverLongItWaits) {
  create_dirs(b.workdir() / "notes");
  write_file_atomic(b.workdir() / "notes/bench.md", "Torque the seal bolts in a star pattern.\n");
  run_git(b.workdir(), {"add", "notes/bench.md"});
  const std::string head = b.head();
  testing::GitCommitInEditor person(b.workdir());
  ASSERT_TRUE(b_has(".git/index.lock"));
  fs::last_write_time(b.workdir() / ".git/index.lock", fs::file_time_type::clock::now() - std::chrono::minutes(11));

  EXPECT_EQ(b.run_error(), "Git is already running in this space's repository (.git/index.lock is taken); Zelt "
                           "syncs once it is done.");
  EXPECT_TRUE(b_has(".git/index.lock"));
  EXPECT_EQ(b.head(), head);

  EXPECT_EQ(person.finish("How to torque the seal bolts"), 0);
  EXPECT_FALSE(b_has(".git/index.lock"));
  EXPECT_EQ(run_git(b.workdir(), {"log", "-1", "--format=%s"}), "How to torque the seal bolts\n");
  const auto report = b.run();
  EXPECT_TRUE(report.pushed);
  EXPECT_EQ(report.warnings, std::vector<std::string>{});
  EXPECT_NE(run_git(origin.bare, {"log", "--format=%s", "main"}).find("How to torque the seal bolts\n"),
            std::string::npos);
  EXPECT_EQ(run_git(origin.bare, {"show", "main:notes/bench.md"}), "Torque the seal bolts in a star pattern.\n");
}

// What a second Zelt or zeltctl on the same data directory holds while it
// syncs the space: the run and the start over are refused as busy.
TEST_F(GitLockRecoveryTest, TheSyncFolderHeldElsewhereRefusesTheRunAndTheStartOver) {
  const std::string head = b.head();
  {
    const SyncFolderLock held = lock_sync_folder(b.sync_dir());
    EXPECT_EQ(b.run_error(), "A sync is already running");
    EXPECT_EQ(testing::error_of([&] { start_over_repository(*b.t, b.t.data_dir, b.folder(), b.config, b.token); }),
              "A sync is already running");
    EXPECT_EQ(b.head(), head);
    EXPECT_TRUE(fs::exists(b.workdir() / ".git"));
  }
  ASSERT_TRUE(b.run().pushed);
  expect_converged();
}

TEST_F(GitLockRecoveryTest, TheFolderLockStaysBesideARepositoryThatIsForgottenAndMadeAgain) {
  {
    const SyncFolderLock held = lock_sync_folder(b.sync_dir());
    clear_repository_connection(b.sync_dir());
    EXPECT_FALSE(fs::exists(b.workdir()));
    EXPECT_TRUE(fs::exists(b.sync_dir() / kSyncLockFile));
  }
  ASSERT_TRUE(b.run(SyncMode::Sync, true).pushed);
  expect_converged();
}

}  // namespace
}  // namespace zelt::git_sync
