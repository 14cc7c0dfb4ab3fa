/*
 * Checks what a pull does to the branch, the index and the working tree when it fast-forwards,
 * merges diverged histories or fails halfway. Each test starts from a pair of repositories: the
 * other side commits and pushes as the teammate, and the local side pulls. A local commit made
 * after the first pull and before the next one is what turns a fast-forward into a true merge. The
 * results are compared in several places, as a merge can be right in HEAD's tree and still leave
 * the index or the files on disk behind.
 */
#include <gtest/gtest.h>

#include <git2.h>

#include "git_sync/repository/worktree_status.h"
#include "git_sync/repository_fixture.h"

namespace zelt {
namespace {

using namespace git_sync;
using testing::RepositoryPair;

// Each field has a line of its own, so two edits of the title clash on the same line. A copy with
// another title stays nearly identical to the original, which is what rename detection looks for.
const std::string kRecord =
    "{\n  \"table\": \"kb_nodes\",\n  \"id\": \"A\",\n  \"title\": \"Pumps of the north wing\",\n"
    "  \"content\": \"Pump 1 runs on Mondays. Pump 2 runs on Tuesdays. Pump 3 is kept in reserve.\",\n"
    "  \"updated_at\": \"2026-03-01T09:00:00.000Z\"\n}\n";

// 23 is the length of the title being replaced. The text must still hold that title: otherwise
// find() gives npos and replace() throws std::out_of_range, so this can't be applied twice to one
// record once the title is gone.
std::string with_title(std::string text, const std::string& title) {
  const auto at = text.find("Pumps of the north wing");
  return text.replace(at, 23, title);
}

// The index is read again from disk by force, so the answer reflects what the merge saved and not
// what is held in memory. Stage 0 finds resolved entries only; a path in conflict sits at stages 1
// to 3 and would give false here.
bool in_index(git_repository* repo, const std::string& path) {
  git_index* raw = nullptr;
  check_git(git_repository_index(&raw, repo));
  const Index index(raw);
  git_index_read(index.get(), 1);
  return git_index_get_bypath(index.get(), path.c_str(), 0) != nullptr;
}

TEST(Merge, TheFirstBranchComesFromTheRemoteAsAFastForward) {
  RepositoryPair pair({{"manifest.json", "{}"}, {"records/kb_nodes/A.json", kRecord}});
  auto& local = pair.local;
  const auto outcome = local.pull();
  EXPECT_EQ(outcome.merged, "fast-forward");
  EXPECT_EQ(outcome.conflicts, 0);
  EXPECT_EQ(local.head(), pair.other.head());
  EXPECT_EQ(local.read("records/kb_nodes/A.json"), kRecord);
  git_reflog* raw = nullptr;
  ASSERT_EQ(git_reflog_read(&raw, local.repo.get(), "refs/heads/main"), 0);
  const GitHandle<git_reflog, git_reflog_free> reflog(raw);
  ASSERT_GE(git_reflog_entrycount(reflog.get()), 1u);
  // Entry 0 is the newest one in the reflog.
  EXPECT_STREQ(git_reflog_entry_message(git_reflog_entry_byindex(reflog.get(), 0)), "Zelt sync: branch from remote");

  EXPECT_EQ(local.pull().merged, "none") << "already up to date";
}

// Conflicts are settled by whole files: the incoming version replaces the local one, and an
// incoming deletion beats a local edit. The local version stays reachable through the merge
// commit's first parent.
TEST(Merge, DivergentHistoriesMergeWithTheIncomingSideWinningEachConflictingFile) {
  struct Case {
    const char* story;
    // An empty optional stands for a deletion, on either side and in the expected result.
    std::vector<std::pair<std::string, std::optional<std::string>>> local;
    std::vector<std::pair<std::string, std::optional<std::string>>> incoming;
    // Afterwards: each path's working-tree bytes (none: deleted and out of the index).
    std::vector<std::pair<std::string, std::optional<std::string>>> expected;
    int conflicts;
  };
  // Differs from kRecord by one word. In the last case the teammate deletes A.json and adds this
  // as B.json; were that taken for a rename, the local edit of A.json would be carried into
  // B.json. Expected instead are B.json exactly as sent, A.json gone, and one conflict for A.json.
  const std::string near_copy = with_title(kRecord, "Pumps of the south wing");
  const std::vector<Case> cases = {
      {"both sides changed one record file",
       {{"records/kb_nodes/A.json", with_title(kRecord, "local title")}},
       {{"records/kb_nodes/A.json", with_title(kRecord, "incoming title")}},
       {{"records/kb_nodes/A.json", with_title(kRecord, "incoming title")}},
       1},
      {"the incoming side deleted a file the local side changed",
       {{"records/kb_nodes/A.json", with_title(kRecord, "local title")}},
       {{"records/kb_nodes/A.json", std::nullopt}},
       {{"records/kb_nodes/A.json", std::nullopt}},
       1},
      {"an unrelated incoming file reaches the working tree (the checkout is no dry run)",
       {{"records/kb_nodes/L.json", "{\"local\":true}"}},
       {{"records/kb_nodes/I.json", "{\"incoming\":true}"}},
       {{"records/kb_nodes/I.json", "{\"incoming\":true}"}, {"records/kb_nodes/L.json", "{\"local\":true}"}},
       0},
      {"a deletion and a near-copy elsewhere are no rename that folds one record into another",
       {{"records/kb_nodes/A.json", with_title(kRecord, "Pumps of the north wing, revised")}},
       {{"records/kb_nodes/A.json", std::nullopt}, {"records/kb_nodes/B.json", near_copy}},
       {{"records/kb_nodes/B.json", near_copy}, {"records/kb_nodes/A.json", std::nullopt}},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    RepositoryPair pair({{"manifest.json", "{}"}, {"records/kb_nodes/A.json", kRecord}});
    auto& local = pair.local;
    ASSERT_EQ(local.pull().merged, "fast-forward");
    for (const auto& [path, bytes] : c.local) bytes ? local.write(path, *bytes) : local.remove(path);
    ASSERT_TRUE(local.commit());
    // Kept to check the order of the parents below: this computer's commit first, the teammate's
    // second.
    const std::string ours = local.head();
    pair.other.commit(c.incoming);
    pair.other.push();

    const auto outcome = local.pull();
    EXPECT_EQ(outcome.merged, "merge");
    EXPECT_EQ(outcome.conflicts, c.conflicts);
    for (const auto& [path, bytes] : c.expected) {
      SCOPED_TRACE(path);
      // A surviving file must be the same on disk and in HEAD's tree; a deleted one must be gone
      // from the disk, the index and HEAD's tree. A leftover in just one of them would show up as
      // a change at the next sync.
      if (bytes) {
        EXPECT_EQ(local.read(path), *bytes);
        EXPECT_EQ(local.head_file(path), *bytes);
      } else {
        EXPECT_FALSE(local.has(path));
        EXPECT_FALSE(in_index(local.repo.get(), path));
        EXPECT_FALSE(local.head_file(path));
      }
    }
    const auto head = lookup_commit(local.repo.get(), *head_commit_id(local.repo.get()));
    EXPECT_STREQ(git_commit_message(head.get()), "Zelt sync: merge");
    ASSERT_EQ(git_commit_parentcount(head.get()), 2u);
    EXPECT_EQ(oid_text(*git_commit_parent_id(head.get(), 0)), ours);
    EXPECT_EQ(oid_text(*git_commit_parent_id(head.get(), 1)), pair.other.head());
    EXPECT_EQ(git_repository_state(local.repo.get()), GIT_REPOSITORY_STATE_NONE);
    EXPECT_TRUE(list_changed_paths(local.repo.get()).empty());
  }
}

TEST(Merge, ATeammatesSymbolicLinkArrivesAsAPlainFileHoldingItsText) {
  RepositoryPair pair({{"manifest.json", "{}"}});
  pair.other.commit_link("workspace/key", "/etc/passwd");
  pair.other.push();
  auto& local = pair.local;
  ASSERT_EQ(local.pull().merged, "fast-forward");
  // symlink_status looks at the entry itself. Following it would not do: a real link to
  // /etc/passwd leads to a regular file and would pass the check.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(local.workdir / "workspace/key")));
  EXPECT_EQ(local.read("workspace/key"), "/etc/passwd");

  // Merged in a normal merge too.
  local.write("records/kb_nodes/L.json", "{}");
  ASSERT_TRUE(local.commit());
  pair.other.commit_link("workspace/key2", "/root");
  pair.other.push();
  ASSERT_EQ(local.pull().merged, "merge");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(local.workdir / "workspace/key2")));
}

TEST(Merge, AFailedMergeLeavesNoConflictEntriesAndTheWorkingTreeAsHeadHasIt) {
  // A conflicting path Zelt never writes (":" is no portable file name).
  const std::string odd = "records/kb_nodes/a:b.json";
  RepositoryPair pair({{"manifest.json", "{}"}, {odd, kRecord}});
  auto& local = pair.local;
  // The odd path arrives without trouble in a fast-forward. It is refused further down, once both
  // sides have changed it and the merge has a conflict to settle there.
  ASSERT_EQ(local.pull().merged, "fast-forward");
  local.write(odd, with_title(kRecord, "local"));
  local.write("records/kb_nodes/L.json", "{}");
  ASSERT_TRUE(local.commit());
  const std::string ours = local.head();
  // I.json conflicts with nothing and could be written, so its absence afterwards shows that a
  // failed merge doesn't leave half of the incoming commit on disk.
  pair.other.commit({{odd, with_title(kRecord, "incoming")}, {"records/kb_nodes/I.json", "{}"}});
  pair.other.push();

  try {
    local.pull();
    FAIL() << "the merge went through";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "The repository holds a file path Zelt does not write: " + odd);
  }
  EXPECT_EQ(local.head(), ours);
  EXPECT_EQ(git_repository_state(local.repo.get()), GIT_REPOSITORY_STATE_NONE);
  git_index* raw = nullptr;
  check_git(git_repository_index(&raw, local.repo.get()));
  const Index index(raw);
  EXPECT_FALSE(git_index_has_conflicts(index.get()));
  // The local edit was committed before the pull, so the working tree as HEAD has it means the
  // file with the local title.
  EXPECT_EQ(local.read(odd), with_title(kRecord, "local"));
  EXPECT_FALSE(local.has("records/kb_nodes/I.json"));
  EXPECT_TRUE(list_changed_paths(local.repo.get()).empty());
}

}  // namespace
}  // namespace zelt
