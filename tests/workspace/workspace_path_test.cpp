/*
 * Checks how paths sent to the workspace commands are resolved. The first test builds links that
 * lead inside, outside and nowhere, sends one command per row, and then looks at the outside
 * folder to see that nothing was made there. The later tests need no signed-in core: one checks
 * that the root is made even by a refused call, the other calls the path functions directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/test_core.h"
#include "workspace/workspace_fixture.h"
#include "workspace/workspace_path.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

struct WorkspacePathTest : testing::WorkspaceFixture {};

constexpr const char* kEscapes = "Path escapes workspace directory";
constexpr const char* kDots = "Invalid path: contains '..'";

// Every path the page sends stays inside the workspace: refused paths leave
// nothing behind outside it, accepted ones reach what they name.
TEST_F(WorkspacePathTest, PathsThatLeaveTheWorkspaceAreRefusedAndTheRestReachWhatTheyName) {
  put("org-1/docs/a.md", "inside");
  write_file_atomic(outside() / "secret.md", "outside");
  link("org-1/out", outside());                          // a folder outside
  link("org-1/in", "docs");                              // a folder inside
  link("org-1/dangling.md", outside() / "new.md");       // leads out to nothing yet
  link("org-1/dangling-dir", outside() / "new-dir");     // the same, for a folder
  link("org-1/chain.md", "dangling.md");                 // a link to such a link
  link("org-1/dangling-in.md", "docs/new.md");           // leads to nothing yet, inside
  const std::string abs_root = root().string();
  const std::string abs_out = outside().string();

  struct Case {
    const char* story;
    const char* command;
    Json args;
    std::string answer;  // "ok", the refusal, or "IO error: …" for any I/O failure
  };
  // Two dots are refused anywhere in the text, even within a name such as a..b.md, and before the
  // file is looked for, as that file does not exist. The rename row must fail for the later rows
  // too, because they still read org-1/docs/a.md. The file below the dangling folder link gets an
  // I/O error rather than the refusal, and still must make nothing outside.
  const Case cases[] = {
      {"a name holding two dots", "ws_read", {{"path", "org-1/a..b.md"}}, kDots},
      {"the parent itself", "ws_read", {{"path", ".."}}, kDots},
      {"two dots as a component", "ws_list", {{"path", "org-1/../.."}}, kDots},
      {"an absolute file outside", "ws_read", {{"path", abs_out + "/secret.md"}}, kEscapes},
      {"an absolute path outside that does not exist", "ws_write",
       {{"path", abs_out + "/made.md"}, {"content", "x"}}, kEscapes},
      {"a link inside leading out", "ws_read", {{"path", "org-1/out/secret.md"}}, kEscapes},
      {"a link inside leading out, listed", "ws_list", {{"path", "org-1/out"}}, kEscapes},
      {"a new file behind a link leading out", "ws_write", {{"path", "org-1/out/made.md"}, {"content", "x"}}, kEscapes},
      {"a dangling link leading out, written", "ws_write", {{"path", "org-1/dangling.md"}, {"content", "x"}}, kEscapes},
      {"a dangling link leading out, written as bytes", "ws_write_binary",
       {{"path", "org-1/dangling.md"}, {"data", {1, 2}}}, kEscapes},
      {"a dangling link leading out, made a folder", "ws_mkdir", {{"path", "org-1/dangling-dir"}}, kEscapes},
      {"a dangling link leading out, renamed onto", "ws_rename", {{"from", "org-1/docs/a.md"}, {"to", "org-1/dangling.md"}},
       kEscapes},
      {"a link to a dangling link leading out", "ws_write", {{"path", "org-1/chain.md"}, {"content", "x"}}, kEscapes},
      {"a file below a dangling folder link", "ws_write", {{"path", "org-1/dangling-dir/x.md"}, {"content", "x"}},
       "IO error: "},
      {"the root as empty text", "ws_list", {{"path", ""}}, "ok"},
      {"the root as a dot", "ws_list", {{"path", "."}}, "ok"},
      {"an absolute path inside", "ws_read", {{"path", abs_root + "/org-1/docs/a.md"}}, "ok"},
      {"a link inside leading inside", "ws_read", {{"path", "org-1/in/a.md"}}, "ok"},
      {"a dangling link leading inside", "ws_write", {{"path", "org-1/dangling-in.md"}, {"content", "new"}}, "ok"},
  };
  for (const auto& c : cases) {
    // The helper gives "ok" for a call that succeeds, so refusals and successes share one
    // comparison.
    const std::string answer = error(c.command, c.args);
    if (c.answer == "IO error: ")
      EXPECT_EQ(answer.rfind("IO error: ", 0), 0u) << c.story << ": " << answer;
    else
      EXPECT_EQ(answer, c.answer) << c.story;
  }
  // secret.md was put there by the test itself; new.md, new-dir or made.md would mean that a write
  // got through a link.
  EXPECT_EQ(names_below(outside()), (std::set<std::string>{"secret.md"})) << "nothing was made outside";
  EXPECT_EQ(read_file_or_throw(outside() / "secret.md"), "outside");
  EXPECT_EQ(text_of("org-1/docs/new.md"), "new") << "the link inside was written through";
}

TEST(WorkspaceRootTest, ARefusedCallStillMakesTheRoot) {
  // A bare core instead of the fixture, whose SetUp makes the root itself and would hide whether
  // the call did.
  testing::TestCore t;
  const Answer refused = t.call("ws_read", R"({"args":{"path":"a..b.md"}})");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, kDots);
  EXPECT_TRUE(fs::is_directory(t.data_dir / "workspace"));
}

// The runner of shell commands resolves its folder with the same rule: the
// pair comes back as joined, not canonical.
TEST(WorkspaceRootTest, TheRootAndTargetComeBackAsJoined) {
  testing::TempDir dir;
  const auto real = dir / "real";
  create_dirs(real);
  fs::create_symlink(real, dir / "alias");
  // The data directory is given through a link. A canonical result would start with the real
  // folder, and the comparisons below would fail.
  const auto at = workspace::resolve_workspace_path(dir / "alias", "s1/");
  EXPECT_EQ(at.root, dir / "alias" / "workspace");
  // Paths are compared part by part, and a slash at the end counts as an empty last part, so this
  // also checks that the slash of "s1/" is kept.
  EXPECT_EQ(at.target, dir / "alias" / "workspace" / "s1/");
  // A dot gives the root itself, with no "/." added.
  EXPECT_EQ(workspace::resolve_workspace_path(dir / "alias", ".").target, at.root);
  // Inside the root the text is relative and its "." parts are gone; a path that is not below the
  // root comes back whole, as the next line checks.
  EXPECT_EQ(workspace::workspace_relative_text(at.root / "s1/./notes/a.md", at.root), "s1/notes/a.md");
  EXPECT_EQ(workspace::workspace_relative_text(real / "x.md", at.root), (real / "x.md").string());
}

}  // namespace
}  // namespace zelt
