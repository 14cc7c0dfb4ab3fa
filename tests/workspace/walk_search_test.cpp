/*
 * Checks the two searches of the workspace: ws_search, which matches names, and ws_grep, which
 * matches lines of text files. Both ignore letter case and cover all spaces at once. Where a
 * result depends on the order of the walk, the tests read that order from the disk first and build
 * their expectation from it, because the file system promises none.
 */
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "workspace/workspace_fixture.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

struct WalkSearchTest : testing::WorkspaceFixture {
  static std::vector<std::string> members(const Json& found, const char* member) {
    std::vector<std::string> out;
    for (const auto& e : found) out.push_back(e[member]);
    return out;
  }
  // Without a limit the argument is left out altogether, so that the command's own default
  // applies.
  Json grep(const std::string& query, std::optional<std::uint32_t> limit = std::nullopt) {
    Json args = {{"query", query}};
    if (limit) args["limit"] = *limit;
    return ok("ws_grep", args);
  }
  // The folder's entries in the order the file system gives them.
  static std::vector<std::string> disk_order(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    return out;
  }
};

TEST_F(WalkSearchTest, NamesAreFoundInEverySpaceInOneSortedListNeverInsideHiddenFoldersOrThroughLinks) {
  put("org-1/readme.md", "x");
  put("org-1/notes/README.txt", "x");
  put("team/readme.md", "x");
  put("org-1/.git/readme.md", "x");
  put("org-1/.hidden-readme.md", "x");
  put("org-1/linked/inside-readme.md", "x");
  link("org-1/readme-link", "linked");
  const Json found = ok("ws_search", {{"query", "README"}});
  // The sort ignores case: by bytes alone README.txt would come first. Nothing from .git or with a
  // leading dot appears, and inside-readme.md is listed once, by its real folder and not again
  // through the link.
  EXPECT_EQ(members(found, "name"),
            (std::vector<std::string>{"inside-readme.md", "readme-link", "readme.md", "readme.md", "README.txt"}));
  // The same name in two spaces keeps the walk's order.
  std::vector<std::string> spaces;
  for (const auto& name : disk_order(root())) spaces.push_back(name + "/readme.md");
  EXPECT_EQ(std::vector<std::string>({found[2]["path"], found[3]["path"]}), spaces);
  EXPECT_EQ(found[1]["is_dir"], false) << "a link to a folder is listed, not walked";
  EXPECT_EQ(found[0]["path"], "org-1/linked/inside-readme.md");

  // An empty query matches every name that is not hidden. Folders come first, and the link to a
  // folder is sorted among the files.
  const Json everything = ok("ws_search", {{"query", ""}});
  EXPECT_EQ(members(everything, "name"),
            (std::vector<std::string>{"linked", "notes", "org-1", "team", "inside-readme.md", "readme-link", "readme.md",
                                      "readme.md", "README.txt"}));
  EXPECT_EQ(ok("ws_search", {{"query", "notes/README"}}), Json::array()) << "names only, never paths";
}

TEST_F(WalkSearchTest, LinesAreFoundUpToTheLimitAndNoFurtherFileIsOpened) {
  // Two files in one folder: the one the walk meets first holds five matches.
  put("org-1/notes/x.md", "");
  put("org-1/notes/y.md", "");
  // The order is taken while both files are empty, so the one with five matches can be placed
  // where the walk arrives first.
  const auto order = disk_order(root() / "org-1/notes");
  // Written in place: a new entry could change the order.
  const auto fill = [&](const std::string& name, const std::string& text) {
    write_file_truncating(root() / "org-1/notes" / name, text, FinalLink::Refuse);
  };
  fill(order[0], "seal 1\nseal 2\nother\nSEAL 3\nseal 4\nseal 5\n");
  fill(order[1], "seal in the second file\n");

  // Nonblocking, so that the read loop below ends once the queue is empty instead of waiting for
  // another event.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // The watch starts after both files are filled; otherwise those writes would count as opened
  // files.
  ASSERT_GE(::inotify_add_watch(watch, (root() / "org-1/notes").c_str(), IN_OPEN), 0);
  const Json found = grep("Seal", 3);
  std::set<std::string> opened;
  // The bytes are read as inotify_event structures, so the buffer needs their alignment.
  alignas(inotify_event) char buf[4096];
  for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;)
    for (char* at = buf; at < buf + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      // An event about the folder itself carries no name and has length 0.
      if (event->len > 0) opened.insert(event->name);
      // Events vary in size: the name, with its padding, follows the fixed part and is counted in
      // len.
      at += sizeof(inotify_event) + event->len;
    }
  ::close(watch);

  EXPECT_EQ(dump_compact(found[0]), R"({"path":"org-1/notes/)" + order[0] + R"(","line_number":1,"line":"seal 1"})");
  EXPECT_EQ(members(found, "line"), (std::vector<std::string>{"seal 1", "seal 2", "SEAL 3"}));
  EXPECT_EQ(found[2]["line_number"], 4);
  EXPECT_EQ(opened, std::set<std::string>{order[0]});
  EXPECT_EQ(grep("seal", 0).size(), 1u) << "a limit of 0 is 1";
  // Unlike the search for names, an empty query finds nothing here.
  EXPECT_EQ(grep("").size(), 0u);

  std::string many;
  for (int i = 0; i < 60; ++i) many += "seal\n";
  put("org-1/many.md", many);
  EXPECT_EQ(grep("seal").size(), 50u) << "50 without a limit";
}

TEST_F(WalkSearchTest, OnlyTextFilesOfAtMostAMillionBytesAreReadAndLongLinesAreCut) {
  // "needle\n" is 7 bytes, so this file has exactly 1,000,000 bytes and the next one has
  // 1,000,001.
  put("a/exact.md", "needle\n" + std::string(1'000'000 - 7, 'x'));
  put("a/over.md", "needle\n" + std::string(1'000'000 - 6, 'x'));
  put("a/UPPER.MD", "needle in capitals");
  put("a/code.rs", "needle");
  put("a/paper.pdf", "needle");
  put("a/no-extension", "needle");
  // A lone byte E9 at the end is not valid UTF-8.
  put("a/latin1.txt", "needle caf\xE9");
  put("a/crlf.txt", "first\r\nsecond needle\r\nthird\n");
  // The match begins at the 300th byte, past the cut at 240, so the whole line must be searched
  // before it is shortened.
  put("a/long.log", std::string(300, 'n') + "eedle");
  put("a/edge.csv", "needle" + std::string(234, ','));
  // 6 + 233 = 239 bytes come before "é", which fills bytes 240 and 241; the cut therefore falls
  // back to 239.
  put("a/wide.yaml", "needle" + std::string(233, 'x') + "é" + "tail");
  write_file_atomic(outside() / "secret.md", "needle outside");
  link("a/leak.md", outside() / "secret.md");

  std::map<std::string, Json> by_path;
  for (const auto& m : grep("NEEDLE", 100)) by_path[m["path"]] = m;
  // The paths are gathered before the lookups below, since operator[] on the map adds a missing
  // key.
  std::set<std::string> found_paths;
  for (const auto& [path, m] : by_path) found_paths.insert(path);
  EXPECT_EQ(found_paths, (std::set<std::string>{"a/exact.md", "a/UPPER.MD", "a/crlf.txt", "a/long.log", "a/edge.csv",
                                                "a/wide.yaml"}))
      << "too large, other extensions, not UTF-8 and a link leading out are all passed over";
  EXPECT_EQ(by_path["a/crlf.txt"]["line"], "second needle");
  EXPECT_EQ(by_path["a/crlf.txt"]["line_number"], 2);
  EXPECT_EQ(by_path["a/long.log"]["line"], std::string(240, 'n') + "\u2026");
  EXPECT_EQ(by_path["a/edge.csv"]["line"], "needle" + std::string(234, ',')) << "exactly 240 bytes stay whole";
  EXPECT_EQ(by_path["a/wide.yaml"]["line"], "needle" + std::string(233, 'x') + "\u2026")
      << "byte 240 inside \"é\": cut before it";
}

}  // namespace
}  // namespace zelt
