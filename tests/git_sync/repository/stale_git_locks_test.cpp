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

std::vector<std::string> paths_of(const std::vector<RemovedGitLock>& removed) {
  std::vector<std::string> paths;
  for (const auto& lock : removed) {
    EXPECT_FALSE(lock.by_age) << lock.path;
    paths.push_back(lock.path);
  }
  return paths;
}

TEST(StaleGitLocks, ALockIsLeftBehindWhenNoOtherProcessWorksInTheRepositoryOrOnlyByAgeWhereNoneCanBeSeen) {
  struct Case {
    GitLockSeen seen;
    bool left_behind;
  };
  const Case cases[] = {
      {{.processes_seen = true, .held_open = false, .works_inside = false, .age = 0s}, true},
      {{.processes_seen = true, .held_open = true, .works_inside = false, .age = 0s}, false},
      {{.processes_seen = true, .held_open = true, .works_inside = true, .age = 24h}, false},
      {{.processes_seen = true, .held_open = false, .works_inside = true, .age = 0s}, false},
      // git commit waiting for its message, however long the person takes
      {{.processes_seen = true, .held_open = false, .works_inside = true, .age = kGitLockGrace + 1s}, false},
      {{.processes_seen = true, .held_open = false, .works_inside = true, .age = 24h}, false},
      {{.processes_seen = false, .age = 0s}, false},
      {{.processes_seen = false, .age = kGitLockGrace - 1s}, false},
      {{.processes_seen = false, .age = kGitLockGrace}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_left_behind(c.seen), c.left_behind)
        << c.seen.processes_seen << " " << c.seen.held_open << " " << c.seen.works_inside << " " << c.seen.age.count();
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

  EXPECT_EQ(paths_of(clear_stale_git_locks(workdir)),
            (std::vector<std::string>{".git/index.lock", ".git/logs/HEAD.lock", ".git/objects/pack/pack-1.idx.lock",
                                      ".git/refs/heads/main.lock", ".git/refs/remotes/origin/main.lock"}));
  for (const auto& p : planted) EXPECT_FALSE(has(p)) << p;
  EXPECT_TRUE(has(".git/objects/ab/cdef.lock"));
  EXPECT_TRUE(has("records/kb_nodes/x.lock"));
  EXPECT_TRUE(has(".git/refs/heads/main.locked"));
  EXPECT_TRUE(has(".git/HEAD"));
  EXPECT_EQ(paths_of(clear_stale_git_locks(workdir)), std::vector<std::string>{});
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
  EXPECT_EQ(paths_of(clear_stale_git_locks(workdir)),
            (std::vector<std::string>{".git/index.lock", ".git/refs/heads/main.lock"}));
}

// git commit writes index.lock, closes it and keeps it while its message is
// written: a program working in the repository (its working folder there, or
// a file of it held open) may own a closed lock, however old the lock is.
TEST_F(StaleGitLocksTest, WhileAnotherProgramWorksInTheRepositoryNoClosedLockGoesHoweverOld) {
  plant(".git/index.lock");
  plant("records/kb_nodes/n1.json");
  age(".git/index.lock", kGitLockGrace + 1min);
  for (const bool holds_a_file : {false, true}) {
    auto program = holds_a_file ? testing::OtherProcess::holding_open(workdir / "records/kb_nodes/n1.json")
                                : testing::OtherProcess::working_in(workdir / "records");
    EXPECT_NE(error_of([&] { clear_stale_git_locks(workdir); }).find("(.git/index.lock is taken)"), std::string::npos)
        << holds_a_file;
    EXPECT_TRUE(has(".git/index.lock"));
  }
  const auto removed = clear_stale_git_locks(workdir);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].path, ".git/index.lock");
  EXPECT_FALSE(removed[0].by_age);
}

// Where /proc shows nothing, a program in the repository cannot be seen: a
// lock goes only once it has stood for ten minutes, and the run says so.
TEST_F(StaleGitLocksTest, WhereNoProcessesCanBeSeenOnlyALockTenMinutesOldGoesAndIsNamedAsGoneByAge) {
  const fs::path no_proc = tmp / "no-proc";
  plant(".git/index.lock");
  plant(".git/refs/heads/main.lock");
  age(".git/refs/heads/main.lock", kGitLockGrace + 1s);
  EXPECT_EQ(error_of([&] { clear_stale_git_locks(workdir, no_proc); }),
            "Git is already running in this space's repository (.git/index.lock is taken); Zelt syncs once it is "
            "done.");
  EXPECT_TRUE(has(".git/refs/heads/main.lock"));

  age(".git/index.lock", kGitLockGrace + 1s);
  const auto removed = clear_stale_git_locks(workdir, no_proc);
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0].path, ".git/index.lock");
  EXPECT_EQ(removed[1].path, ".git/refs/heads/main.lock");
  EXPECT_TRUE(removed[0].by_age && removed[1].by_age);
}

TEST_F(StaleGitLocksTest, AFolderWithoutARepositoryHasNoLocks) {
  EXPECT_EQ(paths_of(clear_stale_git_locks(tmp / "elsewhere" / "repo")), std::vector<std::string>{});
}

}  // namespace
}  // namespace zelt::git_sync
