/*
 * Asks the file_hash and file_read commands about files on disk and compares the whole JSON answer
 * or the exact refusal text. Files go straight into the data directory of a new FilesCore and the
 * command is then called with their full path, so no test depends on what another wrote.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/files/files_fixture.h"
#include "core/sha256.h"

namespace zelt {
namespace {

using testing_files::FilesCore;

// The expected digest comes from hashing the whole string in one go, against which the command's
// answer is held.
std::string digest_of(const std::string& bytes) {
  const auto d = sha256(bytes);
  return hex_lower(d.data(), d.size());
}

TEST(FileHashTest, HashesInPiecesTheSameAsInOne) {
  FilesCore f;
  // One full piece of 65,536 bytes and a piece of one byte.
  std::string big(65537, '\0');
  // The pattern repeats every 251 bytes, so the last byte (index 65536) is 175 while byte 0 is 0.
  // Losing it or reading byte 0 again changes the digest.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  write_file_atomic(f.data() / "empty.bin", "");
  write_file_atomic(f.data() / "big.bin", big);

  Answer empty = f.call("file_hash", {{"path", (f.data() / "empty.bin").string()}});
  ASSERT_TRUE(empty.ok) << empty.value;
  EXPECT_EQ(dump_compact(empty.value),
            R"({"sha256":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855","size":0})");

  Answer whole = f.call("file_hash", {{"path", (f.data() / "big.bin").string()}});
  ASSERT_TRUE(whole.ok) << whole.value;
  EXPECT_EQ(dump_compact(whole.value), R"({"sha256":")" + digest_of(big) + R"(","size":65537})");
}

TEST(FileHashTest, RefusalsOfTheGuardAndOfTheRead) {
  FilesCore f;
  create_dirs(f.data() / "documents");
  const auto missing = (f.data() / "documents/none.pdf").string();
  EXPECT_EQ(f.refusal("file_hash", {{"path", missing}}), "Not found: File not found: " + missing);
  EXPECT_EQ(f.refusal("file_hash", {{"path", f.t.root->path().string()}}),
            "Access denied: path outside app data directory");
  // The guard accepts a folder; reading it is what fails.
  EXPECT_EQ(f.refusal("file_hash", {{"path", (f.data() / "documents").string()}}),
            "IO error: Is a directory (os error 21)");
}

TEST(FileReadTest, AnswersTheBytesAsNumbersAndTheirCount) {
  FilesCore f;
  // The length must be given: without it the string would end at the leading zero byte.
  write_file_atomic(f.data() / "three.bin", std::string("\x00\x0a\xff", 3));
  write_file_atomic(f.data() / "empty.bin", "");
  Answer three = f.call("file_read", {{"path", (f.data() / "three.bin").string()}});
  ASSERT_TRUE(three.ok) << three.value;
  EXPECT_EQ(dump_compact(three.value), R"({"data":[0,10,255],"size":3})");
  Answer empty = f.call("file_read", {{"path", (f.data() / "empty.bin").string()}});
  ASSERT_TRUE(empty.ok) << empty.value;
  EXPECT_EQ(dump_compact(empty.value), R"({"data":[],"size":0})");

  write_file_atomic(f.t.root->path() / "secret.txt", "s");
  // The link lies inside the data directory but its target does not, and the target decides.
  fs::create_symlink(f.t.root->path() / "secret.txt", f.data() / "looks-inside.txt");
  EXPECT_EQ(f.refusal("file_read", {{"path", (f.data() / "looks-inside.txt").string()}}),
            "Access denied: path outside app data directory");
}

}  // namespace
}  // namespace zelt
