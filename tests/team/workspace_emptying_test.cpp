/*
 * Checks what purging a space does to its workspace folder on disk: the entries inside are removed
 * and counted, `.git` and `.zelt` remain, and nothing reached through a symbolic link or a
 * malformed id is touched. Each test builds a fresh PurgeDb and a Sentinel tree outside the data
 * directory, arranges the space's folder, runs the purge through purge_workspace, and compares the
 * Sentinel's tree with the snapshot taken when it was built. A snapshot is only worth comparing
 * when the arranging is finished before it is taken.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "core/files.h"
#include "core/sha256.h"
#include "team/purge_fixture.h"
#include "sync/purge/space_purge.h"

namespace zelt::team {
namespace {

namespace fs = std::filesystem;
using testing_purge::kTeamA;
using testing_purge::PurgeDb;

// Every entry below a folder, links not followed: a file by its checksum, a
// folder and a link by their kind.
std::map<std::string, std::string> listing(const fs::path& root) {
  std::map<std::string, std::string> out;
  // The iterator does not descend into linked folders by default, so a link appears as one entry
  // and a loop of links cannot trap the walk.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const auto rel = fs::relative(it->path(), root).generic_string();
    // symlink_status describes the link itself; status would follow it, and a link to a folder
    // would be listed as a folder.
    const auto type = it->symlink_status().type();
    if (type == fs::file_type::symlink)
      out[rel] = "link";
    else if (type == fs::file_type::directory)
      out[rel] = "folder";
    else
      out[rel] = hex_lower(sha256_of_file(it->path())->data(), 32);
  }
  return out;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted to compare equal to a fixed list.
  std::sort(out.begin(), out.end());
  return out;
}

// A tree outside the data directory that no purge may touch; it also holds a
// folder named like team A's workspace.
struct Sentinel {
  Sentinel() {
    write_file_atomic(dir / "keep.txt", "keep");
    create_dirs(dir.path() / "sub");
    write_file_atomic(dir.path() / "sub" / "deep.txt", "deep");
    create_dirs(dir.path() / kTeamA / ".git");
    write_file_atomic(dir.path() / kTeamA / "inner.txt", "inner");
    // Taken last, once the whole tree is written; a file added after this would read as a change
    // made by the purge.
    before = listing(dir.path());
  }
  zelt::testing::TempDir dir;
  std::map<std::string, std::string> before;
};

// Returns the purge's count of workspace entries removed. at() throws when the count is absent, so
// a missing key cannot pass for zero.
std::int64_t purge_workspace(PurgeDb& d, const std::string& space_id) {
  return d.run([&](db::Connection& c) { return sync::purge_space_rows(c, space_id, d.t.data_dir); }).at("workspace");
}

TEST(WorkspaceEmptyingTest, EntriesGoButGitAndZeltFoldersStay) {
  PurgeDb d;
  Sentinel outside;
  const auto folder = d.t.data_dir / "workspace" / kTeamA;
  create_dirs(folder / ".git");
  write_file_atomic(folder / ".git" / "HEAD", "ref");
  create_dirs(folder / ".zelt");
  write_file_atomic(folder / "note.md", "note");
  create_dirs(folder / "manuals" / "deeper");
  write_file_atomic(folder / "manuals" / "deeper" / "a.md", "a");

  // The count is of direct children: `note.md` is one and `manuals` is one, however much lies
  // below it.
  EXPECT_EQ(purge_workspace(d, kTeamA), 2);
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{".git", ".zelt"}));
  EXPECT_EQ(read_file(folder / ".git" / "HEAD"), "ref");
  EXPECT_EQ(listing(outside.dir.path()), outside.before);
}

TEST(WorkspaceEmptyingTest, ALinkInTheFolderGoesAsALinkAndItsTargetStays) {
  PurgeDb d;
  Sentinel outside;
  const auto folder = d.t.data_dir / "workspace" / kTeamA;
  create_dirs(folder);
  fs::create_directory_symlink(outside.dir.path(), folder / "to-tree");
  fs::create_symlink(outside.dir.path() / "keep.txt", folder / "to-file");
  fs::create_symlink(outside.dir.path() / "missing", folder / "dangling");

  // One for each link, the dangling one included, although its target does not exist.
  EXPECT_EQ(purge_workspace(d, kTeamA), 3);
  EXPECT_TRUE(names_in(folder).empty());
  EXPECT_EQ(listing(outside.dir.path()), outside.before);
}

TEST(WorkspaceEmptyingTest, NothingIsRemovedThroughALinkedOrMisnamedFolder) {
  // One way the path to the folder can mislead. arrange runs after the loop has laid down its
  // common files and before the snapshots are taken.
  struct Case {
    const char* story;
    std::string space_id;
    std::function<void(const fs::path& data_dir, const fs::path& outside)> arrange;
  };
  const Case cases[] = {
      {"the space's folder is a link", kTeamA,
       [](const fs::path& data, const fs::path& outside) {
         create_dirs(data / "workspace");
         fs::create_directory_symlink(outside, data / "workspace" / kTeamA);
       }},
      {"the space's folder links to another folder of the data directory", kTeamA,
       [](const fs::path& data, const fs::path&) {
         create_dirs(data / "workspace");
         // The target lies inside the data directory, so a check that the resolved path stays
         // within it would not be enough to refuse this case.
         fs::create_directory_symlink(data / "inside", data / "workspace" / kTeamA);
       }},
      {"the workspace folder links to another folder of the data directory", kTeamA,
       [](const fs::path& data, const fs::path&) {
         // The loop has already made `workspace` a real folder, and a link cannot be created over
         // an existing path.
         fs::remove_all(data / "workspace");
         create_dirs(data / "inside" / kTeamA);
         write_file_atomic(data / "inside" / kTeamA / "kept.md", "kept");
         fs::create_directory_symlink(data / "inside", data / "workspace");
       }},
      {"the workspace folder is a link", kTeamA,
       [](const fs::path& data, const fs::path& outside) {
         fs::remove_all(data / "workspace");
         // The Sentinel holds a folder named kTeamA, so following this link would find a matching
         // folder with `inner.txt` to delete.
         fs::create_directory_symlink(outside, data / "workspace");
       }},
      {"the id climbs out", "..", [](const fs::path&, const fs::path&) {}},
      {"the id is empty", "", [](const fs::path&, const fs::path&) {}},
      {"the id holds a separator", "a/b", [](const fs::path&, const fs::path&) {}},
      {"the id holds a NUL byte", std::string("a\0b", 3), [](const fs::path&, const fs::path&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    PurgeDb d;
    Sentinel outside;
    // Something for a misread id to hit inside the data directory too.
    create_dirs(d.t.data_dir / "workspace" / "a" / "b");
    // Joined to the workspace path, `a/b` names this folder, an id cut at its NUL byte names `a`,
    // an empty id names the workspace folder itself and `..` names the data directory.
    write_file_atomic(d.t.data_dir / "workspace" / "a" / "b" / "b.md", "b");
    write_file_atomic(d.t.data_dir / "workspace" / "loose.md", "loose");
    create_dirs(d.t.data_dir / "inside");
    write_file_atomic(d.t.data_dir / "inside" / "kept.md", "kept");
    c.arrange(d.t.data_dir, outside.dir.path());
    const auto data_names = names_in(d.t.data_dir);
    const auto inside = listing(d.t.data_dir / "inside");
    // Two cases replace the workspace folder with a link and delete these files themselves, so the
    // checks on them at the end apply only to a real folder.
    const bool workspace_is_link = fs::is_symlink(d.t.data_dir / "workspace");

    // Refusal is a count of zero, not an exception.
    EXPECT_EQ(purge_workspace(d, c.space_id), 0);
    EXPECT_EQ(listing(outside.dir.path()), outside.before);
    EXPECT_EQ(names_in(d.t.data_dir), data_names);
    EXPECT_EQ(listing(d.t.data_dir / "inside"), inside);
    if (!workspace_is_link) {
      EXPECT_EQ(read_file(d.t.data_dir / "workspace" / "a" / "b" / "b.md"), "b");
      EXPECT_EQ(read_file(d.t.data_dir / "workspace" / "loose.md"), "loose");
    }
  }
}

}  // namespace
}  // namespace zelt::team
