/*
 * Follows one file through zeltctl's file commands: saved, hashed, read back and deleted, all in a
 * single run. The order matters, since each later command uses the path made by the first. Refused
 * requests are mixed in to show their messages.
 */
#include <gtest/gtest.h>

#include "core/files.h"
#include "core/sha256.h"
#include "support/test_core.h"
#include "tools/zeltctl_lines.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::run_lines;

TEST(ZeltctlFilesTest, AFileSavedHashedReadAndDeletedInTheDataDirectory) {
  testing::TempDir dir;
  const auto data = dir / "data";
  const auto saved = (data / "documents/a.bin").string();
  const auto outside = (dir / "outside.bin").string();
  // The file exists, so the read of it is refused for where it lies and not for being absent.
  write_file_atomic(outside, "o");
  // The same three bytes that file_save is given as the numbers 1, 2 and 255; the last is above
  // the ASCII range, so the content is not valid UTF-8.
  const auto digest = sha256(std::string("\x01\x02\xff", 3));
  auto answers = run_lines(data, {
                                     "file_save " + args({{"filename", "a.bin"}, {"data", Json::array({1, 2, 255})}}),
                                     "file_hash " + args({{"path", saved}}),
                                     "file_read " + args({{"path", saved}}),
                                     "file_read " + args({{"path", outside}}),
                                     "file_delete " + args({{"path", saved}}),
                                     "file_delete " + args({{"path", saved}}),
                                     "export_write_file " + args({{"path", " "}, {"contents", "x"}}),
                                 });
  ASSERT_EQ(answers.size(), 7u);
  EXPECT_EQ(answers[0], "ok {\"path\":\"" + saved + "\"}");
  EXPECT_EQ(answers[1], "ok {\"sha256\":\"" + hex_lower(digest.data(), digest.size()) + "\",\"size\":3}");
  EXPECT_EQ(answers[2], "ok {\"data\":[1,2,255],\"size\":3}");
  EXPECT_EQ(answers[3], "err \"Access denied: path outside app data directory\"");
  EXPECT_EQ(answers[4], "ok null");
  // Deleting is not repeatable: the second delete of the same path is an error.
  EXPECT_EQ(answers[5], "err \"Not found: File not found: " + saved + "\"");
  EXPECT_EQ(answers[6], "err \"Empty export path\"");
  EXPECT_FALSE(std::filesystem::exists(saved));
}

}  // namespace
}  // namespace zelt
