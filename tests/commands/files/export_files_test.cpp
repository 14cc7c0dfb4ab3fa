/*
 * Runs the two export commands through FilesCore and checks the files they leave, the debug lines
 * and the refusals. The targets lie in a temporary folder outside the data directory, as an export
 * may go there.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/files/files_fixture.h"

namespace zelt {
namespace {

using testing_files::FilesCore;

TEST(ExportFilesTest, WritesWhereTheUserChoseAsReceived) {
  FilesCore f;
  testing::TempDir chosen;  // outside the data directory
  // The old text has 14 bytes and the new one 10, so a write over it without truncation would
  // leave 4 old bytes at the end.
  write_file_atomic(chosen / " report.md", "old and longer");
  // The path is not trimmed: the blank belongs to the name.
  Answer text = f.call("export_write_file", {{"path", (chosen / " report.md").string()}, {"contents", "# Pump ✓"}});
  ASSERT_TRUE(text.ok) << text.value;
  EXPECT_TRUE(text.value.is_null());
  EXPECT_EQ(read_file_or_throw(chosen / " report.md"), "# Pump ✓");
  EXPECT_TRUE(f.logged("export_write_file: " + (chosen / " report.md").string()));

  Answer bytes = f.call("export_write_binary", {{"path", (chosen / "a.bin").string()}, {"data", Json::array({0, 255})}});
  ASSERT_TRUE(bytes.ok) << bytes.value;
  // The length is given because a plain literal would end at its leading zero byte.
  EXPECT_EQ(read_file_or_throw(chosen / "a.bin"), std::string("\x00\xff", 2));
  EXPECT_TRUE(f.logged("export_write_binary: " + (chosen / "a.bin").string() + " (2 bytes)"));
}

TEST(ExportFilesTest, BlankPathsAndMissingFoldersFail) {
  FilesCore f;
  testing::TempDir chosen;
  // The last entry holds an ideographic and a no-break space: blank is not limited to ASCII
  // whitespace.
  for (const char* blank : {"", "   ", "\t\n", "\u3000\u00a0"}) {
    EXPECT_EQ(f.refusal("export_write_file", {{"path", blank}, {"contents", "x"}}), "Empty export path") << blank;
    EXPECT_EQ(f.refusal("export_write_binary", {{"path", blank}, {"data", Json::array({1})}}), "Empty export path")
        << blank;
  }
  EXPECT_EQ(f.refusal("export_write_file", {{"path", (chosen / "no/such/out.md").string()}, {"contents", "x"}}),
            "IO error: No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(chosen / "no"));
}

}  // namespace
}  // namespace zelt
