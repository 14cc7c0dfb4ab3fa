/*
 * Saves files through the file_save command and checks three things: the answer, the folders and
 * files that now exist, and the bytes in them. The tables pair arguments with the expected
 * outcome, and tree_of lists what a call left on disk, so a refusal is also checked for what it
 * created before it failed. The last two tests put symbolic links into the data directory, one
 * kind that must work and one that must be refused.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "commands/files/files_fixture.h"

namespace zelt {
namespace {

using testing_files::FilesCore;

// Every path below the folder, relative to it.
std::set<std::string> tree_of(const fs::path& folder) {
  // The folder itself is not listed, so an untouched data directory gives an empty set. Links are
  // listed but not entered, as the iterator does not follow folder links by default.
  std::set<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    out.insert(entry.path().lexically_relative(folder).string());
  return out;
}

// The trees show the order of the steps: a refused subdir leaves nothing behind, while a refused
// filename leaves the documents folder, which was made before the name was judged.
TEST(FileSaveTest, FoldersNamesAndRefusalsInTheirOrder) {
  struct Case {
    const char* story;
    Json args;
    std::string answer;  // "ok " and the answer's text, or the refusal
    std::set<std::string> tree;
  };
  const Json bytes = Json::array({1, 2, 255});
  const Case cases[] = {
      {"no subdir: into documents, created", {{"filename", "a.bin"}, {"data", bytes}},
       "ok {\"path\":\"D/documents/a.bin\"}", {"documents", "documents/a.bin"}},
      {"a null subdir is no subdir", {{"filename", "a.bin"}, {"data", bytes}, {"subdir", nullptr}},
       "ok {\"path\":\"D/documents/a.bin\"}", {"documents", "documents/a.bin"}},
      {"an empty subdir is the data directory itself", {{"filename", "a.bin"}, {"data", bytes}, {"subdir", ""}},
       "ok {\"path\":\"D/a.bin\"}", {"a.bin"}},
      {"two names make two folders", {{"filename", "a.bin"}, {"data", bytes}, {"subdir", "a/b"}},
       "ok {\"path\":\"D/a/b/a.bin\"}", {"a", "a/b", "a/b/a.bin"}},
      {"a leading slash", {{"filename", "a.bin"}, {"data", bytes}, {"subdir", "/x"}},
       "Invalid path component: /x", {}},
      {"a leading backslash", {{"filename", "a.bin"}, {"data", bytes}, {"subdir", "\\x"}},
       "Invalid path component: \\x", {}},
      {"two points inside a name", {{"filename", "a.bin"}, {"data", bytes}, {"subdir", "x..y"}},
       "Invalid path component: x..y", {}},
      {"two points in the filename, after the folder exists", {{"filename", "a..txt"}, {"data", bytes}},
       "Invalid filename: a..txt", {"documents"}},
      {"a slash in the filename", {{"filename", "x/y"}, {"data", bytes}}, "Invalid filename: x/y", {"documents"}},
      {"a backslash in the filename", {{"filename", "x\\y"}, {"data", bytes}}, "Invalid filename: x\\y",
       {"documents"}},
      {"a single point names the folder: the write fails", {{"filename", "."}, {"data", bytes}},
       "IO error: Is a directory (os error 21)", {"documents"}},
      {"an empty name names the folder: the write fails", {{"filename", ""}, {"data", bytes}},
       "IO error: Is a directory (os error 21)", {"documents"}},
  };
  for (const auto& c : cases) {
    // A new core for each case, so that the tree holds what this one call made.
    FilesCore f;
    Answer a = f.call("file_save", c.args);
    std::string text = a.ok ? "ok " + dump_compact(a.value) : a.value.get<std::string>();
    const std::string data = f.data().string();
    // The data directory differs from run to run, so its path is cut down to D:
    // <data>/documents/a.bin becomes D/documents/a.bin. The search can restart at the front
    // because D does not contain the path.
    for (auto at = text.find(data); at != std::string::npos; at = text.find(data)) text.replace(at, data.size(), "D");
    EXPECT_EQ(text, c.answer) << c.story;
    EXPECT_EQ(tree_of(f.data()), c.tree) << c.story;
  }
}

TEST(FileSaveTest, WritesTheBytesAndReplacesAnExistingFile) {
  FilesCore f;
  Answer first = f.call("file_save", {{"filename", "a.bin"}, {"data", Json::array({1, 2, 255})}});
  ASSERT_TRUE(first.ok) << first.value;
  EXPECT_EQ(read_file_or_throw(f.data() / "documents/a.bin"), std::string("\x01\x02\xff", 3));
  // One byte over three: a write that did not shorten the file would leave 07 02 ff.
  Answer again = f.call("file_save", {{"filename", "a.bin"}, {"data", Json::array({7})}});
  ASSERT_TRUE(again.ok) << again.value;
  EXPECT_EQ(again.value, first.value);
  EXPECT_EQ(read_file_or_throw(f.data() / "documents/a.bin"), "\x07");
  EXPECT_TRUE(f.logged("file_save: " + (f.data() / "documents/a.bin").string()));
}

TEST(FileSaveTest, TheAnsweredPathIsBuiltFromTheDataDirectoryAsReported) {
  FilesCore f;
  // The data directory reached through a link: the answer keeps the link's name.
  const auto real = f.t.root->path() / "real-data";
  // The folder moves first and the link then takes its old name, so the core's data path stays
  // valid but now leads to real-data.
  fs::rename(f.data(), real);
  fs::create_symlink(real, f.data());
  Answer a = f.call("file_save", {{"filename", "n.txt"}, {"data", Json::array({110})}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value["path"], (f.data() / "documents/n.txt").string());
  EXPECT_EQ(read_file_or_throw(real / "documents/n.txt"), "n");
}

// Links planted in the data directory never carry a save out of it.
TEST(FileSaveTest, LinksLeadingOutsideAreRefused) {
  FilesCore f;
  const auto outside = f.t.root->path() / "outside";
  create_dirs(outside);
  write_file_atomic(outside / "profile", "keep");
  // Two kinds of link are planted: a folder link, which a subdir can pass through, and below it a
  // file link that bears the name a save will ask for.
  fs::create_symlink(outside, f.data() / "elsewhere");
  create_dirs(f.data() / "documents");
  fs::create_symlink(outside / "profile", f.data() / "documents/profile");

  struct Case {
    const char* story;
    Json args;
    std::string refusal;
  };
  // In the second and third case the folders new and deeper do not exist, so the refusal has to
  // come from the link above them.
  const Case cases[] = {
      {"the folder is a link outside", {{"filename", "a"}, {"data", Json::array()}, {"subdir", "elsewhere"}},
       "Path escapes app data directory"},
      {"the folder's parent is a link outside", {{"filename", "a"}, {"data", Json::array()}, {"subdir", "elsewhere/new"}},
       "Path escapes app data directory"},
      {"a link outside further up than the parent",
       {{"filename", "a"}, {"data", Json::array()}, {"subdir", "elsewhere/new/deeper"}},
       "Path escapes app data directory"},
      {"the file's own name is a link outside", {{"filename", "profile"}, {"data", Json::array({1})}},
       "IO error: Too many levels of symbolic links (os error 40)"},
  };
  // One core serves all the cases, since each of them must be refused and leave the disk as it
  // was.
  for (const auto& c : cases) EXPECT_EQ(f.refusal("file_save", c.args), c.refusal) << c.story;
  // Neither a file nor one of the asked-for folders may appear outside, and profile keeps its text
  // although the last case offered it the byte 1.
  EXPECT_EQ(tree_of(outside), std::set<std::string>{"profile"});
  EXPECT_EQ(read_file_or_throw(outside / "profile"), "keep");
}

}  // namespace
}  // namespace zelt
