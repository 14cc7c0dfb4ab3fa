// The lock files a stopped sync or git command leaves in a repository: which
// ones a run may remove, and that one still in use keeps them all.
#include <gtest/gtest.h>

#include "core/files.h"
#include "git_sync/remote/https_fixture.h"
#include "git_sync/repository/repository.h"
#include "git_sync/repository/stale_git_locks.h"
#include "support/other_process.h"
#include "support/test_core.h"

namespace zelt::git_sync {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::error_of;

TEST(StaleGitLocks, ALockIsLeftBehindWhenNoProcessHoldsItAndNoneCouldOwnItOrItIsOldEnough) {
  struct Case {
    GitLockSeen seen;
    bool left_behind;
  };
  const Case cases[] = {
      {{.held_open = false, .owner_unknown = false, .age = 0s}, true},
      {{.held_open = true, .owner_unknown = false, .age = 0s}, false},
      {{.held_open = true, .owner_unknown = true, .age = 24h}, false},
      {{.held_open = false, .owner_unknown = true, .age = 0s}, false},
      {{.held_open = false, .owner_unknown = true, .age = kGitLockGrace - 1s}, false},
      {{.held_open = false, .owner_unknown = true, .age = kGitLockGrace}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_left_behind(c.seen), c.left_behind)
        << c.seen.held_open << " " << c.seen.owner_unknown << " " << c.seen.age.count();
}

struct StaleGitLocksTest : ::testing::Test {
  StaleGitLocksTest() : repo(open_or_init_repository(workdir, "main")) {}
  void plant(const std::string& path) const {
    fs::create_directories((workdir / path).parent_path());
    write_file_atomic(workdir / path, "");
  }
  bool has(const std::string& path) const { return fs::exists(workdir / path); }
  void age(const std::string& path, std::chrono::seconds by) const {
    fs::last_write_time(workdir / path, fs::file_time_type::clock::now() - by);
  }

  testing::TempDir tmp;
  fs::path workdir = tmp / "sync" / "repo";
  Repository repo;
};

TEST_F(StaleGitLocksTest, EveryLockNoProcessHoldsIsRemovedAndNamedInOrderButNoOtherFile) {
  const std::vector<std::string> planted = {".git/refs/remotes/origin/main.lock", ".git/index.lock",
                                            ".git/refs/heads/main.lock", ".git/objects/pack/pack-1.idx.lock",
                                            ".git/logs/HEAD.lock"};
  for (const auto& p : planted) plant(p);
  plant(".git/objects/ab/cdef.lock");  // a loose-object folder: never looked in
  plant("records/kb_nodes/x.lock");    // the working tree is the space's own
  plant(".git/refs/heads/main.locked");

  EXPECT_EQ(clear_stale_git_locks(workdir),
            (std::vector<std::string>{".git/index.lock", ".git/logs/HEAD.lock", ".git/objects/pack/pack-1.idx.lock",
                                      ".git/refs/heads/main.lock", ".git/refs/remotes/origin/main.lock"}));
  for (const auto& p : planted) EXPECT_FALSE(has(p)) << p;
  EXPECT_TRUE(has(".git/objects/ab/cdef.lock"));
  EXPECT_TRUE(has("records/kb_nodes/x.lock"));
  EXPECT_TRUE(has(".git/refs/heads/main.locked"));
  EXPECT_TRUE(has(".git/HEAD"));
  EXPECT_EQ(clear_stale_git_locks(workdir), std::vector<std::string>{});
}

TEST_F(StaleGitLocksTest, ALockAnotherProgramHoldsOpenKeepsEveryLockInPlace) {
  plant(".git/index.lock");
  plant(".git/refs/heads/main.lock");
  auto git = testing::OtherProcess::holding_open(workdir / ".git/refs/heads/main.lock");
  EXPECT_EQ(error_of([&] { clear_stale_git_locks(workdir); }),
            "Git is already running in this space's repository (.git/refs/heads/main.lock is taken); Zelt syncs "
            "once it is done.");
  EXPECT_TRUE(has(".git/index.lock"));
  EXPECT_TRUE(has(".git/refs/heads/main.lock"));

  git.end();
  EXPECT_EQ(clear_stale_git_locks(workdir), (std::vector<std::string>{".git/index.lock", ".git/refs/heads/main.lock"}));
}

// git commit writes index.lock, closes it and keeps it while its message is
// written: a program working in the repository may own a closed lock, until
// the lock is too old for that.
TEST_F(StaleGitLocksTest, WhileAnotherProgramWorksInTheRepositoryOnlyAnOldClosedLockGoes) {
  plant(".git/index.lock");
  auto shell = testing::OtherProcess::working_in(workdir);
  EXPECT_NE(error_of([&] { clear_stale_git_locks(workdir); }).find("(.git/index.lock is taken)"), std::string::npos);
  EXPECT_TRUE(has(".git/index.lock"));

  age(".git/index.lock", kGitLockGrace + 1s);
  EXPECT_EQ(clear_stale_git_locks(workdir), std::vector<std::string>{".git/index.lock"});
}

TEST_F(StaleGitLocksTest, AFolderWithoutARepositoryHasNoLocks) {
  EXPECT_EQ(clear_stale_git_locks(tmp / "elsewhere" / "repo"), std::vector<std::string>{});
}

}  // namespace
}  // namespace zelt::git_sync
