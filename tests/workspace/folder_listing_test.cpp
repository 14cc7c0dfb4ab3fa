/*
 * Lists workspace folders through ws_list and checks the order of the entries, their fields and
 * the answers for missing folders and plain files. Entries are made on disk first, with their
 * times set directly where the listing's dates matter. A link is described as itself and not as
 * what it points to.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "workspace/workspace_fixture.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

struct FolderListingTest : testing::WorkspaceFixture {
  // Sets the entry's own modification time (a link's, not its target's).
  void set_mtime(const std::string& path, time_t seconds, long nanos = 0) {
    // The two slots are the access time and the modification time; both get the same value.
    const struct timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root() / path).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
  std::vector<std::string> names(const Json& listing) {
    std::vector<std::string> out;
    for (const auto& e : listing["entries"]) out.push_back(e["name"]);
    return out;
  }
};

TEST_F(FolderListingTest, FoldersComeFirstThenNamesByTheirLowerCaseAndHiddenNamesNeverShow) {
  put("org-1/a.md", "abc");
  create_dirs(root() / "org-1/b");
  create_dirs(root() / "org-1/A");
  create_dirs(root() / "org-1/.git");
  put("org-1/.hidden.md", "x");
  put("org-1/Éclair.md", "x");
  put("org-1/ab.md", "x");
  put("org-1/a", "x");
  // A lone \xff is not valid UTF-8. It is listed as the replacement character U+FFFD, whose bytes
  // are EF BF BD, which sorts after é.
  put("org-1/\xff.md", "x");
  link("org-1/folder-link", "b");
  EXPECT_EQ(names(ok("ws_list", {{"path", "org-1"}})),
            (std::vector<std::string>{"A", "b", "a", "a.md", "ab.md", "folder-link", "Éclair.md", "\xEF\xBF\xBD.md"}));
}

TEST_F(FolderListingTest, AnEntryCarriesItsPathFromTheRootItsOwnKindSizeAndWholeSeconds) {
  put("org-1/notes/a.md", "abc");
  link("org-1/notes/to-folder", "..");
  // The fraction is cut off, not rounded: 02.9 seconds is listed as 02.
  set_mtime("org-1/notes/a.md", 1738311302, 900'000'000);  // 2025-01-31T08:15:02.9Z
  set_mtime("org-1/notes/to-folder", -86400);               // a day before 1970
  const Json listing = ok("ws_list", {{"path", "org-1/notes"}});
  ASSERT_EQ(listing["entries"].size(), 2u);
  EXPECT_EQ(dump_compact(listing["entries"][0]),
            R"({"name":"a.md","path":"org-1/notes/a.md","is_dir":false,"size":3,"modified_at":"2025-01-31T08:15:02+00:00"})");
  const Json& link_entry = listing["entries"][1];
  EXPECT_EQ(link_entry["name"], "to-folder");
  EXPECT_EQ(link_entry["is_dir"], false) << "a link to a folder is no folder";
  EXPECT_EQ(link_entry["size"], 2) << "the link's own size: the length of \"..\"";
  EXPECT_EQ(link_entry["modified_at"], "") << "before 1970";
  EXPECT_EQ(listing["root"], root().string()) << "the root, also for a sub-folder";
  // The answer's keys keep their order, with the entries first.
  EXPECT_EQ(listing.begin().key(), "entries");
}

TEST_F(FolderListingTest, MissingFoldersListEmptyTheRootComesBackAndAFileIsNoFolder) {
  put("org-1/a.md", "x");
  const Json empty = Json{{"entries", Json::array()}, {"root", root().string()}};
  EXPECT_EQ(ok("ws_list", {{"path", "org-1/none"}}), empty);
  EXPECT_FALSE(fs::exists(root() / "org-1/none")) << "only the root is made by a listing";
  EXPECT_EQ(error("ws_list", {{"path", "org-1/a.md"}}), "Not a directory");
  // Even the root is removed here, and listing it with an empty path has to make it again.
  fs::remove_all(root());
  EXPECT_EQ(ok("ws_list", {{"path", ""}}), empty);
  EXPECT_TRUE(fs::is_directory(root()));
  put("org-1/b.md", "x");
  EXPECT_EQ(names(ok("ws_list", {{"path", ""}})), (std::vector<std::string>{"org-1"}));
  // An absolute path below the root is accepted as well as one relative to it.
  EXPECT_EQ(names(ok("ws_list", {{"path", (root() / "org-1").string()}})), (std::vector<std::string>{"b.md"}));
}

}  // namespace
}  // namespace zelt
