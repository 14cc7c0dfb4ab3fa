/*
 * Checks deleting and renaming through the ws_delete and ws_rename commands against real files.
 * Each test lays out files and links with the fixture's helpers, sends the commands, and then
 * compares the whole tree on disk with an exact set of names, so that a lost or stray entry shows
 * up as well as a wrong answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workspace/workspace_fixture.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

struct TreeChangesTest : testing::WorkspaceFixture {};

// The assistant can call the delete: no spelling of the root may take every
// space's files with it.
TEST_F(TreeChangesTest, TheWorkspaceFolderItselfIsNeverDeleted) {
  put("org-1/a.md", "mine");
  put("team/b.md", "ours");
  // Relative and absolute spellings that all come down to the root.
  for (const std::string& path : std::vector<std::string>{"", ".", "./", root().string(), root().string() + "/",
                                                           root().string() + "/."}) {
    EXPECT_EQ(error("ws_delete", {{"path", path}}), "The workspace folder itself cannot be deleted.") << path;
  }
  EXPECT_EQ(text_of("org-1/a.md"), "mine");
  EXPECT_EQ(text_of("team/b.md"), "ours");
}

TEST_F(TreeChangesTest, DeletingRemovesFilesWholeFoldersAndLinksButNeverWhatALinkNames) {
  put("org-1/notes/a.md", "a");
  put("org-1/notes/deep/b.md", "b");
  put("org-1/keep/c.md", "c");
  // The target is relative to the link's own folder, so it leads to org-1/keep.
  link("org-1/to-keep", "keep");
  put("org-1/one.md", "1");
  EXPECT_EQ(ok("ws_delete", {{"path", "org-1/notes"}}), nullptr);
  EXPECT_EQ(ok("ws_delete", {{"path", "org-1/to-keep"}}), nullptr);
  EXPECT_EQ(ok("ws_delete", {{"path", "org-1/one.md"}}), nullptr);
  // keep/c.md is still there although the link to its folder was deleted.
  EXPECT_EQ(names_below(root() / "org-1"), (std::set<std::string>{"keep", "keep/c.md"}));
  EXPECT_EQ(error("ws_delete", {{"path", "org-1/none"}}), "Not found: org-1/none");
}

TEST_F(TreeChangesTest, RenamingMovesInOneStepAndNeverReplacesAnything) {
  put("org-1/a.md", "a");
  put("org-1/b.md", "b");
  put("org-1/folder/c.md", "c");
  link("org-1/dangling.md", "gone.md");
  struct Case {
    const char* story;
    const char* from;
    const char* to;
    std::string answer;  // "ok", the refusal, or "IO error: " for any I/O failure
  };
  // The rows run in order on one tree: a.md becomes A.md, and the next row moves that A.md on.
  // Where a file system ignores case, the new name A.md already finds the source itself.
  const Case cases[] = {
      {"an existing destination", "org-1/a.md", "org-1/b.md", "Already exists: org-1/b.md"},
      {"a link leading nowhere at the destination", "org-1/a.md", "org-1/dangling.md",
       "Already exists: org-1/dangling.md"},
      {"a folder into itself", "org-1/folder", "org-1/folder/inner", "IO error: "},
      {"a missing source", "org-1/none.md", "org-1/z.md", "Not found: org-1/none.md"},
      {"only the letter case changes", "org-1/a.md", "org-1/A.md", "ok"},
      {"into a new folder", "org-1/A.md", "org-1/new/folder/A.md", "ok"},
      {"a backslash is a plain character", "org-1/b.md", "org-1/b\\c.md", "ok"},
      {"a folder to another space", "org-1/folder", "team/folder", "ok"},
  };
  for (const auto& c : cases) {
    const std::string answer = error("ws_rename", {{"from", c.from}, {"to", c.to}});
    // The rest of an I/O message varies, so only its start is compared; rfind with position 0
    // looks nowhere else.
    if (c.answer == "IO error: ")
      EXPECT_EQ(answer.rfind("IO error: ", 0), 0u) << c.story << ": " << answer;
    else
      EXPECT_EQ(answer, c.answer) << c.story;
  }
  EXPECT_EQ(names_below(root()),
            (std::set<std::string>{"org-1", "org-1/new", "org-1/new/folder", "org-1/new/folder/A.md", "org-1/b\\c.md",
                                   "org-1/dangling.md", "team", "team/folder", "team/folder/c.md"}));
  EXPECT_EQ(text_of("org-1/new/folder/A.md"), "a");
  // is_symlink looks at the link itself; a check that follows it would find nothing.
  EXPECT_TRUE(fs::is_symlink(root() / "org-1/dangling.md"));
}

}  // namespace
}  // namespace zelt
