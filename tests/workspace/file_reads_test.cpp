/*
 * Reads workspace files through ws_read, which returns text, and ws_read_binary, which returns
 * bytes with a MIME type. Files are first put below the workspace root, and the commands then name
 * them by their path from that root. The tests fix the exact error texts, the byte limit that
 * applies to binary reads only, and the choice of type by extension.
 */
#include <gtest/gtest.h>

#include <string>

#include "workspace/workspace_fixture.h"

namespace zelt {
namespace {

struct FileReadsTest : testing::WorkspaceFixture {};

TEST_F(FileReadsTest, TextIsReadWholeAndStrictly) {
  put("org-1/a.md", "héllo\n");
  // \xC3 opens a two-byte UTF-8 sequence, but \x28 cannot continue one, so the whole read fails
  // instead of replacing the bad byte.
  put("org-1/bad.txt", "ok \xC3\x28 not");
  create_dirs(root() / "org-1/folder");
  const Json text = ok("ws_read", {{"path", "org-1/a.md"}, {"max_bytes", 1}});
  EXPECT_EQ(text["content"], "héllo\n") << "max_bytes does not bound the text read";
  // The size counts bytes, not characters: é takes two, so the six characters make 7.
  EXPECT_EQ(text["size"], 7);
  // The keys are compared in the order they come, which is not alphabetical.
  EXPECT_EQ(std::vector<std::string>({"content", "size", "modified_at"}),
            (std::vector<std::string>{text.begin().key(), std::next(text.begin()).key(),
                                      std::next(text.begin(), 2).key()}));
  EXPECT_EQ(error("ws_read", {{"path", "org-1/bad.txt"}}), "Failed to read file: stream did not contain valid UTF-8");
  EXPECT_EQ(error("ws_read", {{"path", "org-1/folder"}}), "Failed to read file: Is a directory (os error 21)");
  EXPECT_EQ(error("ws_read", {{"path", "org-1/none.md"}}), "Not found: File not found: org-1/none.md");
  EXPECT_EQ(error("ws_read_binary", {{"path", "org-1/none.md"}}), "Not found: File not found: org-1/none.md");
}

TEST_F(FileReadsTest, TheByteLimitRoundsTheSizeUpAndTheLimitDown) {
  struct Case {
    std::size_t size;
    std::uint64_t max_bytes;
    std::string answer;
  };
  // A file exactly at the limit passes. In the message a limit of 999,999 bytes becomes 0 MB,
  // while a size of 1,500,001 becomes 2 MB.
  const Case cases[] = {
      {1'000'000, 1'000'000, "ok"},
      {1'500'001, 1'000'000, "too large: 2 MB, at most 1 MB"},
      {1'000'000, 999'999, "too large: 1 MB, at most 0 MB"},
      {0, 0, "ok"},
  };
  for (const auto& c : cases) {
    put("org-1/big.bin", std::string(c.size, 'x'));
    EXPECT_EQ(error("ws_read_binary", {{"path", "org-1/big.bin"}, {"max_bytes", c.max_bytes}}), c.answer)
        << c.size << " against " << c.max_bytes;
  }
}

TEST_F(FileReadsTest, BytesComeAsNumbersWithTheTypeOfTheLowerCasedExtension) {
  // The length is given because the first byte is zero and would otherwise end the string at once.
  put("org-1/three.bin", std::string("\x00\x0a\xff", 3));
  EXPECT_EQ(dump_compact(ok("ws_read_binary", {{"path", "org-1/three.bin"}})),
            R"({"data":[0,10,255],"size":3,"mime_type":"application/octet-stream"})");
  struct Case {
    const char* name;
    const char* mime_type;
  };
  // Only what follows the last dot counts, so archive.tar.gz is looked up as gz. A name whose only
  // dot comes first, such as .md, has no extension.
  const Case cases[] = {
      {"photo.JPG", "image/jpeg"},
      {"scan.jpeg", "image/jpeg"},
      {"notes.md", "text/plain"},
      {"archive.tar.gz", "application/octet-stream"},
      {".md", "application/octet-stream"},
      {"no-extension", "application/octet-stream"},
      {"ends-in-dot.", "application/octet-stream"},
      {"table.csv", "text/csv"},
      {"drawing.Svg", "image/svg+xml"},
      {"report.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"sheet.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"deck.pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {"paper.pdf", "application/pdf"},
  };
  for (const auto& c : cases) {
    put(std::string("org-1/kinds/") + c.name, "x");
    const Json bytes = ok("ws_read_binary", {{"path", std::string("org-1/kinds/") + c.name}});
    EXPECT_EQ(bytes["mime_type"], c.mime_type) << c.name;
  }
}

}  // namespace
}  // namespace zelt
