/*
 * Sends eleven lines to one zeltctl process and checks the answers by position, parsing those
 * whose details matter and comparing the others as whole text. Later lines depend on files and
 * versions made by earlier ones, so their order is part of the test.
 */
#include <gtest/gtest.h>

#include "support/test_core.h"
#include "tools/zeltctl_lines.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::ok_value;
using testing_ctl::run_lines;

// A person keeps a note in a space's workspace folder through zeltctl, in one
// process: made, listed, read back, found by a line; refused paths and the
// root's delete answer their sentences; the assistant's rewrite keeps the
// first text as a version.
TEST(ZeltctlWorkspaceTest, ANoteIsWrittenListedReadFoundAndItsEarlierTextKept) {
  testing::TempDir dir;
  const auto data = dir / "data";
  const auto answers = run_lines(
      data, {"git_sync_set_context " + args({{"org_id", "org-1"}}),
             "ws_mkdir " + args({{"path", "org-1/notes"}}),
             "ws_write " + args({{"path", "org-1/notes/a.md"}, {"content", "Pump seal: replace the O-ring\n"}}),
             "ws_list " + args({{"path", "org-1/notes"}}),
             "ws_read " + args({{"path", "org-1/notes/a.md"}}),
             "ws_grep " + args({{"query", "o-ring"}}),
             "ws_read " + args({{"path", "org-1/a..b.md"}}),
             "ws_delete " + args({{"path", ""}}),
             "ws_write " + args({{"path", "org-1/draft.md"}, {"content", "first"}}),
             "ws_write " + args({{"path", "org-1/draft.md"}, {"content", "second"}, {"reason", "agent"}}),
             "versions_list " + args({{"org_id", "org-1"}, {"kind", "file"}, {"path", "draft.md"}})});
  ASSERT_EQ(answers.size(), 11u);
  EXPECT_EQ(answers[1], "ok null");
  EXPECT_EQ(answers[2], "ok null");
  const Json listing = ok_value(answers[3]);
  ASSERT_EQ(listing["entries"].size(), 1u);
  EXPECT_EQ(listing["entries"][0]["name"], "a.md");
  EXPECT_EQ(listing["entries"][0]["path"], "org-1/notes/a.md");
  EXPECT_EQ(listing["root"], (data / "workspace").string());
  EXPECT_EQ(ok_value(answers[4])["content"], "Pump seal: replace the O-ring\n");
  // The search ignores case, since "o-ring" finds "O-ring". Line numbers start at 1, and the line
  // comes back without its newline.
  EXPECT_EQ(answers[5], "ok " + dump_compact(Json::array(
                                    {{{"path", "org-1/notes/a.md"}, {"line_number", 1}, {"line", "Pump seal: replace the O-ring"}}})));
  // The name a..b.md points to no parent folder, yet two dots inside a name are refused as well.
  EXPECT_EQ(answers[6], "err \"Invalid path: contains '..'\"");
  // An empty path stands for the workspace root.
  EXPECT_EQ(answers[7], "err \"The workspace folder itself cannot be deleted.\"");
  EXPECT_EQ(answers[8], "ok null");
  EXPECT_EQ(answers[9], "ok null");
  const Json versions = ok_value(answers[10]);
  // The first write found no file and so kept nothing; the second kept the text it replaced. The
  // list takes the path within the space, draft.md, where ws_write takes org-1/draft.md.
  ASSERT_EQ(versions.size(), 1u) << versions;
  EXPECT_EQ(versions[0]["who"], "before Zelt's edit");
  EXPECT_EQ(versions[0]["reason"], "agent");
  // "first" is 5 bytes; the new text "second" would give 6.
  EXPECT_EQ(versions[0]["size"], 5);
}

}  // namespace
}  // namespace zelt
