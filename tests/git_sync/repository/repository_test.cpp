/*
 * Tests the repository layer of git sync on real repositories in temporary folders: opening,
 * committing, fetching, telling real changes from bookkeeping, noticing a restarted history, and
 * the base commit marker and seen stamps. Most tests write files through LocalRepository and
 * commit them; those that need a remote use RepositoryPair, whose other clone pushes to a bare
 * origin. Results are read back through libgit2, from files on disk or from the sync_seen table.
 * Each test makes its own folders, but the steps inside a test build on one another's commits, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include <git2.h>

#include "core/db/slot.h"
#include "git_sync/repository/base_commit.h"
#include "git_sync/repository/both_changed.h"
#include "git_sync/repository/started_over.h"
#include "git_sync/repository/worktree_status.h"
#include "git_sync/repository_fixture.h"
#include "sync/space/database_runner.h"

namespace zelt {
namespace {

using namespace git_sync;
using testing::LocalRepository;
using testing::RepositoryPair;
using testing::TempDir;

TEST(Repository, ANewSyncFolderGetsARepositoryOnTheBranchWithLinksOffAndGitattributesWrittenOnce) {
  TempDir tmp;
  // Neither sync nor repo exists yet, so opening has to create the folders as well.
  const auto workdir = tmp / "sync" / "repo";
  {
    const auto repo = open_or_init_repository(workdir, "main");
    git_reference* raw = nullptr;
    // Looking up HEAD by name does not follow it to a commit, so this works while the branch is
    // still unborn.
    ASSERT_EQ(git_reference_lookup(&raw, repo.get(), "HEAD"), 0);
    const Reference head(raw);
    EXPECT_STREQ(git_reference_symbolic_target(head.get()), "refs/heads/main");
    EXPECT_EQ(git_repository_head_unborn(repo.get()), 1);
  }
  const auto repo = open_or_init_repository(workdir, "main");  // opened again, not made again
  git_config* raw_config = nullptr;
  ASSERT_EQ(git_repository_config_snapshot(&raw_config, repo.get()), 0);
  const Config config(raw_config);
  // Starts at 1 so that only a value really read as false can pass the check.
  int symlinks = 1;
  ASSERT_EQ(git_config_get_bool(&symlinks, config.get(), "core.symlinks"), 0);
  EXPECT_EQ(symlinks, 0);
  // Links someone turned back on are turned off at the next opening.
  testing::run_git(workdir, {"config", "core.symlinks", "true"});
  {
    const auto reopened = open_or_init_repository(workdir, "main");
    git_config* raw_again = nullptr;
    // A snapshot does not follow later changes to the config, so the reopened repository needs one
    // of its own.
    ASSERT_EQ(git_repository_config_snapshot(&raw_again, reopened.get()), 0);
    const Config again(raw_again);
    symlinks = 1;
    ASSERT_EQ(git_config_get_bool(&symlinks, again.get(), "core.symlinks"), 0);
    EXPECT_EQ(symlinks, 0);
  }

  write_gitattributes(workdir);
  const std::string written = read_file_or_throw(workdir / ".gitattributes");
  // The comment line is 69 bytes with its line feed and the rule 8, which leaves no room for
  // carriage returns.
  EXPECT_EQ(written.size(), 77u);
  EXPECT_EQ(written, "# Written by Zelt: bytes travel unchanged between Windows and macOS.\n* -text\n");
  write_file_atomic(workdir / ".gitattributes", "* text=auto\n");
  // A second call must leave a file that is already there alone, even when its rules differ.
  write_gitattributes(workdir);
  EXPECT_EQ(read_file_or_throw(workdir / ".gitattributes"), "* text=auto\n");
}

TEST(Repository, CommitsOnlyWhatChangedButAlwaysTheFirstCommitAndIgnoredFilesToo) {
  TempDir tmp;
  const LocalRepository local(tmp / "sync", (tmp / "origin.git").string());
  const auto first = local.commit();
  ASSERT_TRUE(first) << "an unborn HEAD commits even an empty tree";
  EXPECT_FALSE(local.commit()) << "nothing changed since";

  // A .gitignore anyone committed cannot keep this computer's files out.
  local.write(".gitignore", "*.json\nrecords/\n");
  // Both ignore rules match this path, so it reaches HEAD only if committing disregards
  // .gitignore.
  local.write("records/t/a.json", "{}");
  ASSERT_TRUE(local.commit());
  EXPECT_EQ(local.head_file("records/t/a.json"), "{}");
  local.write("records/t/a.json", "{\"x\":1}");
  // Lists only the file whose bytes differ from HEAD; .gitignore is already committed and stays
  // out.
  const auto paths = list_changed_paths(local.repo.get());
  EXPECT_EQ(paths, std::vector<std::string>{"records/t/a.json"});
  ASSERT_TRUE(local.commit());
  local.remove("records/t/a.json");
  // A deletion is a change of its own: no other file was touched since the last commit.
  ASSERT_TRUE(local.commit());
  EXPECT_FALSE(local.head_file("records/t/a.json")) << "a deleted file leaves the tree";
  EXPECT_FALSE(local.commit());
}

TEST(Repository, FetchingABranchTheRemoteLacksGivesNoneAndNoTrackingReference) {
  RepositoryPair pair({{"manifest.json", "{}"}});
  auto& local = pair.local;
  // This fetch also brings the other clone's commit here. By default libgit2 refuses to create a
  // reference to an object the repository lacks, so the stale one below could not be made without
  // it.
  ASSERT_TRUE(local.fetch()) << "main exists";
  local.config.branch = "elsewhere";
  // A stale tracking reference from an earlier fetch.
  git_oid id = *parse_oid(pair.other.head());
  git_reference* made = nullptr;
  // The 1 is the force flag, which replaces a reference of the same name.
  ASSERT_EQ(git_reference_create(&made, local.repo.get(), "refs/remotes/origin/elsewhere", &id, 1, nullptr), 0);
  git_reference_free(made);

  EXPECT_FALSE(local.fetch());
  git_reference* raw = nullptr;
  // A reference left behind would still offer a tip for a branch the remote does not have.
  EXPECT_EQ(git_reference_lookup(&raw, local.repo.get(), "refs/remotes/origin/elsewhere"), GIT_ENOTFOUND);
}

TEST(Repository, OnlyChangesBeyondTheExportsOwnBookkeepingAreReal) {
  TempDir tmp;
  const LocalRepository local(tmp / "sync", (tmp / "origin.git").string());
  const std::string machine = R"({"name":"Lab","app_version":"0.3.4","last_export_at":"1","n":1})";
  local.write("machines/m-1.json", machine);
  local.write("manifest.json", "{}");
  ASSERT_TRUE(local.commit());
  struct Case {
    const char* story;
    std::vector<std::string> paths;
    std::optional<std::string> machine_file;  // the working tree's machines/m-1.json
    bool real;
  };
  // A record counts by its path alone and the manifest does not count. A machine file that HEAD
  // has counts when name or app_version differs: last_export_at going from "1" to "2" is no
  // change, app_version going from "0.3.4" to "0.3.5" is one.
  const std::vector<Case> cases = {
      {"only the manifest", {"manifest.json"}, std::nullopt, false},
      {"a record", {"manifest.json", "records/t/a.json"}, std::nullopt, true},
      {"a machine file HEAD lacks", {"machines/m-2.json"}, std::nullopt, true},
      {"only a time stamp of the machine",
       {"machines/m-1.json"},
       R"({"name":"Lab","app_version":"0.3.4","last_export_at":"2","n":1})",
       false},
      {"1 and 1.0 are different values elsewhere, not in name or version",
       {"machines/m-1.json"},
       R"({"name":"Lab","app_version":"0.3.4","last_export_at":"1","n":1.0})",
       false},
      {"the machine's name", {"machines/m-1.json"}, R"({"name":"Lab 2","app_version":"0.3.4"})", true},
      {"the machine's version", {"machines/m-1.json"}, R"({"name":"Lab","app_version":"0.3.5"})", true},
      {"a version that went missing", {"machines/m-1.json"}, R"({"name":"Lab"})", true},
      {"a machine file that is no JSON", {"machines/m-1.json"}, "{", true},
  };
  // Written but not committed, so the case with m-2.json finds a file on disk that HEAD lacks.
  local.write("machines/m-2.json", machine);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    // Cases without bytes of their own get the committed ones back, so none inherits the file of
    // the case before.
    local.write("machines/m-1.json", c.machine_file.value_or(machine));
    EXPECT_EQ(has_real_changes(c.paths, local.repo.get()), c.real);
  }
  local.remove("machines/m-1.json");
  // A missing file and a broken one part ways: "{" counted as a change above, while a file that is
  // gone does not.
  EXPECT_FALSE(has_real_changes({"machines/m-1.json"}, local.repo.get())) << "an unreadable file does not count";

  local.write("machines/m-1.json", R"({"name":"changed"})");
  restore_paths_from_head(local.repo.get(), {"machines/m-1.json", "machines/m-2.json"});
  EXPECT_EQ(local.read("machines/m-1.json"), machine);
  EXPECT_TRUE(local.has("machines/m-2.json")) << "a file HEAD lacks stays";
}

TEST(Repository, AnUnrelatedRemoteHistoryWasStartedOverByTheMachineItsMessageNames) {
  struct Case {
    const char* message;
    const char* by;
  };
  // The name is the text between "Zelt sync from" and the colon, or up to the end without one,
  // with blanks trimmed: "  Kitchen PC " gives "Kitchen PC". An empty name or a different opening
  // gives "another laptop".
  const std::vector<Case> cases = {
      {"Zelt sync from  Kitchen PC : started over", "Kitchen PC"},
      {"Zelt sync from Kitchen PC", "Kitchen PC"},
      {"Zelt sync from : nothing", "another laptop"},
      {"Zelt sync from ", "another laptop"},
      {"Fresh start", "another laptop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(started_over_by(c.message), c.by);
  }

  RepositoryPair pair({{"manifest.json", "{}"}});
  auto& local = pair.local;
  // Pulling first puts the local commit on top of origin's, which is what makes the two histories
  // related.
  local.pull();
  local.write("records/t/a.json", "{}");
  ASSERT_TRUE(local.commit());
  // Related history: nothing to report.
  detect_started_over(local.repo.get(), *local.fetch());

  // A repository made from scratch has a first commit without parents, so it shares no ancestor
  // with the local history.
  const auto fresh = pair.tmp / "fresh";
  std::filesystem::create_directories(fresh);
  testing::run_git(fresh, {"init", "--quiet"});
  std::ofstream(fresh / "manifest.json") << "{\"new\":true}";
  testing::run_git(fresh, {"add", "--all"});
  testing::run_git(fresh, {"commit", "--quiet", "-m", "Zelt sync from Kitchen PC: started over"});
  // HEAD:main works whatever branch name git init chose. The push needs --force because the new
  // commit does not descend from origin's main.
  testing::run_git(fresh, {"push", "--quiet", "--force", pair.origin.string(), "HEAD:main"});
  const auto tip = local.fetch();
  ASSERT_TRUE(tip);
  try {
    detect_started_over(local.repo.get(), *tip);
    FAIL() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "The repository was started over from Kitchen PC");
  }
}

TEST(Repository, TheBaseCommitIsTheMergeBaseWrittenToItsMarker) {
  RepositoryPair pair({{"manifest.json", "{}"}});
  auto& local = pair.local;
  // With neither a local head nor a fetched tip there is no merge base, and no marker may appear.
  EXPECT_FALSE(write_base_commit(std::nullopt, std::nullopt, local.repo.get(), local.sync_dir));
  EXPECT_FALSE(read_base_commit(local.sync_dir));
  local.pull();
  const auto base = *head_commit_id(local.repo.get());
  local.write("a", "local");
  const auto old_head = *local.commit();
  pair.other.commit({{"b", "incoming"}});
  pair.other.push();
  const auto tip = local.fetch();
  // Each side has added one commit on top of base by now, so the merge base is neither tip but the
  // commit both grew from.
  const auto written = write_base_commit(old_head, tip, local.repo.get(), local.sync_dir);
  ASSERT_TRUE(written);
  EXPECT_TRUE(git_oid_equal(&*written, &base));
  EXPECT_EQ(read_file_or_throw(local.sync_dir / "base-commit"), oid_text(base));
  const auto read = read_base_commit(local.sync_dir);
  ASSERT_TRUE(read);
  EXPECT_TRUE(git_oid_equal(&*read, &base));
  // A marker that holds no commit id reads as none instead of raising an error.
  write_file_atomic(local.sync_dir / "base-commit", "not a commit\n");
  EXPECT_FALSE(read_base_commit(local.sync_dir));
}

TEST(Repository, RecordsAndWorkspaceFilesChangedOnBothSidesLoseTheirSeenStamps) {
  testing::TestCore t;
  t.setup();
  TempDir tmp;
  const LocalRepository local(tmp / "sync", (tmp / "origin.git").string());
  // Builds the JSON of one record: record("A", "base") gives
  // {"table":"kb_nodes","id":"A","title":"base"}.
  const auto record = [](const char* id, const char* text) {
    return std::string(R"({"table":"kb_nodes","id":")") + id + R"(","title":")" + text + "\"}";
  };
  local.write("records/kb_nodes/A.json", record("A", "base"));
  local.write("records/kb_nodes/B.json", record("B", "base"));
  local.write("workspace/notes/a.md", "base");
  local.write("workspace/notes/b.md", "base");
  const auto base = *local.commit();
  local.write("records/kb_nodes/A.json", record("A", "local"));
  local.write("records/kb_nodes/B.json", record("B", "local"));
  local.write("workspace/notes/a.md", "local");
  const auto old_head = *local.commit();
  local.write("records/kb_nodes/A.json", record("A", "incoming"));
  local.write("workspace/notes/a.md", "incoming");
  local.write("workspace/notes/b.md", "incoming");
  // From base to old_head A, B and a.md changed; from old_head to new_head A, a.md and b.md did.
  // Only A and a.md are in both sets.
  const auto new_head = *local.commit();

  // One stamp for each of the four files. Records are keyed by table and id, workspace files by
  // their path without the leading "workspace/".
  db::with_database(t->database(), [](db::Connection& c) {
    c.exec_batch(
        "INSERT INTO sync_seen (table_name, record_id, ts, space_id) VALUES "
        "('kb_nodes','A','1','org-1'), ('kb_nodes','B','1','org-1'), "
        "('workspace','notes/a.md','1|x','org-1'), ('workspace','notes/b.md','1|x','org-1')");
  });
  sync::DatabaseRunner runner(t->database());
  // No local commits since the base: nothing to forget.
  forget_seen_for_both_changed(local.repo.get(), local.workdir, "org-1", old_head, old_head, new_head, runner);
  const auto count = [&] {
    return *db::with_database(t->database(), [](db::Connection& c) {
      return c.query_int("SELECT COUNT(*) FROM sync_seen WHERE table_name IN ('kb_nodes','workspace')");
    });
  };
  // Base and old_head were the same commit, so the local set was empty and all four stamps stay,
  // although files changed up to new_head.
  EXPECT_EQ(count(), 4);
  forget_seen_for_both_changed(local.repo.get(), local.workdir, "org-1", base, old_head, new_head, runner);
  // The count alone would not show which two stamps are left, so the expected survivors are looked
  // up by key.
  const auto kept = db::with_database(t->database(), [](db::Connection& c) {
    return c.query_int(
        "SELECT COUNT(*) FROM sync_seen WHERE (table_name = 'kb_nodes' AND record_id = 'B') OR "
        "(table_name = 'workspace' AND record_id = 'notes/b.md')");
  });
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(kept, 2) << "B changed only here, b.md only there";
}

}  // namespace
}  // namespace zelt
