// What a merge takes from a teammate's commit: files over the limits are
// refused before anything is checked out, and paths git cannot write are left
// out while the rest of the commit is taken.
#include <gtest/gtest.h>

#include <git2.h>

#include "git_sync/remote/https_fixture.h"
#include "git_sync/repository/worktree_status.h"
#include "git_sync/repository_fixture.h"
#include "support/hand_made_commit.h"

namespace zelt {
namespace {

using namespace git_sync;
using testing::error_of;
using testing::HandMadeCommit;
using testing::RepositoryPair;

// The text is copied into the returned string before the temporary commit handle, which owns it,
// is released at the end of the statement.
std::string message_of(git_repository* repo, const git_oid& id) {
  return git_commit_message(lookup_commit(repo, id).get());
}

// libgit2 answers 1 for a descendant, 0 for none and a negative number on an error, so comparing
// with 1 makes an error count as "no". A commit is not its own descendant. Both strings must be
// valid object ids, as the parsed results are dereferenced.
bool descends_from(git_repository* repo, const std::string& head, const std::string& ancestor) {
  const auto a = parse_oid(head);
  const auto b = parse_oid(ancestor);
  return git_graph_descendant_of(repo, &*a, &*b) == 1;
}

TEST(IncomingFiles, FilesOverTheLimitsAreRefusedBeforeAnythingIsCheckedOut) {
  struct Case {
    const char* story;
    GitTreeLimits limits;
    std::vector<std::pair<std::string, std::size_t>> files;  // path, size
    bool local_commit;                                         // a normal merge, not a fast-forward
    std::string error;                                         // "": taken
  };
  const std::string too_large =
      "The repository's changes were not taken: a file is larger than 1000 bytes (workspace/big.bin). Zelt sends "
      "large files in pieces; remove this one from the repository, then sync.";
  // Both limits are inclusive. 1001 bytes break a file limit of 1000, while exactly 1000 pass;
  // three files of 600 make 1800 and break a total of 1500 though each one is small enough, while
  // 1000 + 600 = 1600 just fit a total of 1600.
  const std::vector<Case> cases = {
      {"a file over the limit", {1000, 1'000'000}, {{"workspace/big.bin", 1001}, {"workspace/small.txt", 600}}, false,
       too_large},
      {"a file over the limit in a normal merge",
       {1000, 1'000'000},
       {{"workspace/big.bin", 1001}, {"workspace/small.txt", 600}},
       true,
       too_large},
      {"new files coming to more than the total",
       {1000, 1500},
       {{"workspace/a.bin", 600}, {"workspace/b.bin", 600}, {"workspace/c.bin", 600}},
       false,
       "The repository's changes were not taken: their files come to more than 1500 bytes."},
      // old.bin (5,000 bytes) is here already: only what is new counts.
      {"a file at the limit and a total at the limit", {1000, 1600}, {{"workspace/a.bin", 1000}, {"workspace/b.bin", 600}},
       false, ""},
      {"the same in a normal merge", {1000, 1600}, {{"workspace/a.bin", 1000}, {"workspace/b.bin", 600}}, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    RepositoryPair pair({{"manifest.json", "{}"}, {"workspace/old.bin", std::string(5000, 'o')}});
    auto& local = pair.local;
    ASSERT_EQ(local.pull().merged, "fast-forward");
    // A commit of this computer's own makes the two histories diverge, so the pull has to build a
    // merge commit and can't just move the branch forward.
    if (c.local_commit) {
      local.write("records/kb_nodes/L.json", "{}");
      ASSERT_TRUE(local.commit());
    }
    // Set after the first pull, which brings in old.bin: its 5000 bytes are over the 1000-byte
    // file limit that each case uses.
    local.limits = c.limits;
    HandMadeCommit teammate(pair.origin);
    for (const auto& [path, size] : c.files) teammate.file(path, std::string(size, 'x'));
    // The same bytes give the same blob id, so old.bin counts as unchanged here. Were it counted,
    // the cases that fit exactly would come to 6600 bytes against a total of 1600, and the file
    // alone would break the file limit.
    teammate.file("workspace/old.bin", std::string(5000, 'o')).commit();
    // Taken after the local commit and before the pull, so that a refused pull can be shown to
    // leave the branch where it was.
    const std::string before = local.head();

    MergeOutcome outcome;
    // An empty error text means that the pull went through. When it throws, outcome keeps its
    // default values, so it is looked at further down for the taken cases alone.
    EXPECT_EQ(error_of([&] { outcome = local.pull(); }), c.error);
    for (const auto& [path, size] : c.files) {
      SCOPED_TRACE(path);
      if (c.error.empty()) {
        EXPECT_EQ(local.read(path).size(), size);
      } else {
        // This holds for the small files too: small.txt with its 600 bytes is within the limits,
        // but a refusal is for the commit as a whole.
        EXPECT_FALSE(local.has(path)) << "nothing is checked out";
      }
    }
    if (c.error.empty()) {
      EXPECT_EQ(outcome.merged, c.local_commit ? "merge" : "fast-forward");
      EXPECT_TRUE(outcome.left_out.empty());
      continue;
    }
    EXPECT_EQ(local.head(), before);
    // A refused merge must not leave the repository in the middle of one, nor leave changes that
    // the next sync would take for edits made on this computer.
    EXPECT_EQ(git_repository_state(local.repo.get()), GIT_REPOSITORY_STATE_NONE);
    EXPECT_TRUE(list_changed_paths(local.repo.get()).empty());
    EXPECT_EQ(error_of([&] { local.pull(); }), c.error) << "the next sync meets the same refusal";
  }
}

// Each tree is one a teammate could push by hand; libgit2 refuses to check
// any of them out ("cannot checkout to invalid path"), so every member's sync
// failed until the branch was rewritten.
TEST(IncomingFiles, PathsGitCannotWriteAreLeftOutAndTheRestOfTheCommitIsTaken) {
  struct Case {
    std::vector<std::string> hostile;  // files of the teammate's commit
    // Compared as a whole list, so the order counts too. Each refused file is named by its full
    // path, not by the folder that made it refused: the two files under workspace/tools/.git give
    // two entries.
    std::vector<std::string> named;    // the paths the merge names as left out
  };
  const std::vector<Case> cases = {
      {{"workspace/tools/.git/config", "workspace/tools/.git/hooks/post-checkout"},
       {"workspace/tools/.git/config", "workspace/tools/.git/hooks/post-checkout"}},
      {{"workspace/.git"}, {"workspace/.git"}},
      {{"workspace/up/.GIT/config"}, {"workspace/up/.GIT/config"}},
      {{"../outside.txt", "workspace/../../escape.txt"}, {"../outside.txt", "workspace/../../escape.txt"}},
      {{"workspace/.git./config", "workspace/GIT~1/config"}, {"workspace/.git./config", "workspace/GIT~1/config"}},
  };
  // Each tree is taken both ways, since the commit that leaves the paths out becomes HEAD itself
  // in a fast-forward but a parent of HEAD in a normal merge.
  for (const bool local_commit : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.hostile.front() + (local_commit ? " (normal merge)" : " (fast-forward)"));
      RepositoryPair pair({{"manifest.json", "{}"}, {"records/kb_nodes/A.json", "{\"id\":\"A\"}"}});
      auto& local = pair.local;
      ASSERT_EQ(local.pull().merged, "fast-forward");
      if (local_commit) {
        local.write("records/kb_nodes/L.json", "{\"id\":\"L\"}");
        ASSERT_TRUE(local.commit());
      }
      HandMadeCommit teammate(pair.origin);
      for (const auto& path : c.hostile) teammate.file(path, "[core]\n\thooksPath = /tmp\n");
      // Two ordinary files travel in the same commit as the refused ones, to show that the rest of
      // it still arrives.
      teammate.file("workspace/notes.txt", "Pump 2 runs on Tuesdays.").file("records/kb_nodes/B.json", "{\"id\":\"B\"}");
      const std::string theirs = teammate.commit();

      const auto outcome = local.pull();
      EXPECT_EQ(outcome.merged, local_commit ? "merge" : "fast-forward");
      EXPECT_EQ(outcome.left_out, c.named);
      EXPECT_EQ(local.read("workspace/notes.txt"), "Pump 2 runs on Tuesdays.");
      EXPECT_EQ(local.read("records/kb_nodes/B.json"), "{\"id\":\"B\"}");
      EXPECT_EQ(local.head_file("workspace/notes.txt"), "Pump 2 runs on Tuesdays.");
      for (const auto& path : c.hostile) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(local.head_file(path)) << "HEAD's tree leaves it out";
      }
      // workspace/tools and workspace/up hold nothing but refused files in these cases, so not
      // even an empty folder may appear.
      EXPECT_FALSE(std::filesystem::exists(local.workdir / "workspace/tools"));
      EXPECT_FALSE(std::filesystem::exists(local.workdir / "workspace/up"));
      EXPECT_FALSE(std::filesystem::exists(local.workdir / "workspace/GIT~1"));
      EXPECT_FALSE(std::filesystem::exists(local.workdir / "workspace/.git."));
      EXPECT_FALSE(std::filesystem::exists(local.workdir / "workspace/.git"));
      EXPECT_FALSE(std::filesystem::exists(local.sync_dir / "outside.txt"));
      EXPECT_FALSE(std::filesystem::exists(pair.tmp / "escape.txt"));
      // From the working tree, "workspace/../../escape.txt" climbs one level above its root, so
      // the parent folder is where the file would land if the name were followed.
      EXPECT_FALSE(std::filesystem::exists(local.workdir.parent_path() / "escape.txt"));
      if (local_commit) {
        EXPECT_EQ(local.read("records/kb_nodes/L.json"), "{\"id\":\"L\"}");
      }

      // The teammate's commit stays in the history under the one that left the paths out.
      const auto head = *head_commit_id(local.repo.get());
      EXPECT_TRUE(descends_from(local.repo.get(), local.head(), theirs));
      const auto head_commit = lookup_commit(local.repo.get(), head);
      // In a normal merge the first parent is this computer's commit and the second is the
      // incoming side, here the commit that left the paths out. After a fast-forward, HEAD is that
      // commit.
      const git_oid left_out_id =
          local_commit ? *git_commit_parent_id(head_commit.get(), 1) : head;
      EXPECT_EQ(message_of(local.repo.get(), left_out_id), "Zelt sync: left out paths Zelt does not write");
      const auto left_out_commit = lookup_commit(local.repo.get(), left_out_id);
      // Its single parent is the teammate's commit, which keeps that commit an ancestor of HEAD.
      // The next pull therefore finds nothing new to merge and does not go through the refused
      // paths again.
      ASSERT_EQ(git_commit_parentcount(left_out_commit.get()), 1u);
      EXPECT_EQ(oid_text(*git_commit_parent_id(left_out_commit.get(), 0)), theirs);
      EXPECT_EQ(git_repository_state(local.repo.get()), GIT_REPOSITORY_STATE_NONE);
      EXPECT_TRUE(list_changed_paths(local.repo.get()).empty());

      EXPECT_EQ(local.pull().merged, "none") << "the same commit is not met again";
      // Local history now holds a commit that the origin's branch lacks, so the teammate's next
      // commit needs a true merge in both rounds, even where the first pull was a fast-forward.
      HandMadeCommit(pair.origin).file("workspace/later.txt", "later").commit();
      const auto later = local.pull();
      EXPECT_EQ(later.merged, "merge");
      EXPECT_TRUE(later.left_out.empty());
      EXPECT_EQ(local.read("workspace/later.txt"), "later");
    }
  }
}

}  // namespace
}  // namespace zelt
