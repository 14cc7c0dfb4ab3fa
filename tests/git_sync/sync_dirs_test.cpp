/*
 * Tests four things about the sync folders: how a space id maps to its folder, which team folders
 * are listed as connected, what clearing a connection removes, and how a repository folder is
 * measured. The path rule is checked first on plain values and then through the database, which
 * tells a team from a personal space. The remaining tests build real trees in a temporary
 * directory and compare what is listed, left over or counted.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/error.h"
#include "core/files.h"
#include "git_sync/folder_size.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/team_space_id.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"

namespace zelt::git_sync {
namespace {

namespace fs = std::filesystem;

using testing::kTeam;

TEST(SyncDirsTest, UuidTexts) {
  EXPECT_TRUE(is_uuid_text(kTeam));
  EXPECT_TRUE(is_uuid_text("0F8E7A6B-1C2D-4E3F-8A9B-0C1D2E3F4A5B"));
  EXPECT_FALSE(is_uuid_text("0f8e7a6b1-c2d-4e3f-8a9b-0c1d2e3f4a5b"));  // first "-" at 9
  EXPECT_FALSE(is_uuid_text("0f8e7a6b1c2d4e3f8a9b0c1d2e3f4a5b"));      // 32 hex digits
  // Length and dashes fit here; the last character "g" is no hex digit.
  EXPECT_FALSE(is_uuid_text("0f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5g"));
  EXPECT_FALSE(is_uuid_text(""));
}

TEST(SyncDirsTest, FoldersOfSpaces) {
  const fs::path data = "/data";
  // A personal space shares the one sync folder, so its id is passed through unchecked and takes
  // no part in the path.
  auto personal = build_space_sync_dir(data, "anything at all", false);
  EXPECT_EQ(personal.dir, "/data/sync");
  EXPECT_EQ(personal.space_id, "anything at all");
  EXPECT_FALSE(personal.is_team);
  auto team = build_space_sync_dir(data, "0F8E7A6B-1C2D-4E3F-8A9B-0C1D2E3F4A5B", true);
  EXPECT_EQ(team.dir, "/data/sync/spaces/0F8E7A6B-1C2D-4E3F-8A9B-0C1D2E3F4A5B");  // case kept
  EXPECT_TRUE(team.is_team);
  // A team id becomes a path component, so it must be a UUID before it is joined. Joined
  // unchecked, "../../etc" below /data/sync/spaces would lead to /data/etc.
  for (const char* bad : {"team-a", "../../etc", ""}) {
    try {
      build_space_sync_dir(data, bad, true);
      FAIL() << bad;
    } catch (const AppError& e) {
      EXPECT_EQ(e.display(), "Not a team space");
    }
  }
}

TEST(SyncDirsTest, ResolvingAskTheDatabase) {
  testing::TestCore t;
  t.setup();
  db::with_database(t->database(), [](db::Connection& c) {
    // Both rows are teams to the database, but "team-x" is no UUID and is refused below for its
    // text.
    c.run("INSERT INTO organizations (id, name, slug, kind) VALUES (?1, 'T', 't', 'team'), ('team-x', 'X', 'x', "
          "'team')",
          {db::Value(std::string(kTeam))});
  });
  EXPECT_EQ(resolve_space_sync_dir(*t, t.data_dir, kTeam).dir, t.data_dir / "sync/spaces" / kTeam);
  EXPECT_EQ(resolve_space_sync_dir(*t, t.data_dir, "org-1").dir, t.data_dir / "sync");
  const auto refusal = [&](std::string_view id) {
    try {
      resolve_space_sync_dir(*t, t.data_dir, id);
      return std::string("resolved");
    } catch (const AppError& e) {
      return e.display();
    }
  };
  EXPECT_EQ(refusal("   "), "No one is signed in");
  EXPECT_EQ(refusal("team-x"), "Not a team space");
  // The guard lives until the test ends, so this step has to stay last. Resolving needs the
  // database, and a nested use on the same thread gives an error instead of waiting forever.
  db::DatabaseGuard held(t->database());
  EXPECT_EQ(refusal("org-1"), "Database error: The database is already in use on this thread (nested access)");
}

TEST(SyncDirsTest, ListsConnectedTeamSpaces) {
  testing::TempDir dir;
  EXPECT_TRUE(list_team_space_dirs(dir.path()).empty());  // no spaces folder
  const fs::path spaces = dir / "sync/spaces";
  // Created before `second` but expected last: the list is sorted by the text of the ids, where
  // digits come before letters.
  const std::string upper = "FFFFFFFF-1C2D-4E3F-8A9B-0C1D2E3F4A5B";
  const std::string second = "1f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";
  for (const auto& id : {std::string(kTeam), upper, second}) {
    fs::create_directories(spaces / id);
    write_file_atomic(spaces / id / "git.json", "{}");
  }
  fs::create_directories(spaces / "2f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b");  // no git.json
  fs::create_directories(spaces / "3f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b/git.json");  // a folder
  fs::create_directories(spaces / "not-a-uuid");
  write_file_atomic(spaces / "not-a-uuid/git.json", "{}");
  fs::create_directories(spaces / "4f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b");
  // A link to a regular file counts as a git.json, unlike the folder of that name above.
  fs::create_symlink(spaces / kTeam / "git.json", spaces / "4f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b/git.json");
  EXPECT_EQ(list_team_space_dirs(dir.path()),
            (std::vector<std::string>{kTeam, second, "4f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b", upper}));
}

TEST(SyncDirsTest, ClearingAConnection) {
  testing::TempDir dir;
  const fs::path sync = dir / "sync";
  fs::create_directories(sync / "repo/.git/objects");
  write_file_atomic(sync / "repo/notes.md", "x");
  // Of these files, machine.json alone has to survive the clearing.
  for (const char* name : {"git.json", "base-commit", "import-pending", "no-base", "waiting", "machine.json"})
    write_file_atomic(sync / name, "x");
  clear_repository_connection(sync);
  EXPECT_TRUE(fs::exists(sync / "machine.json"));
  // symlink_status looks at the entry itself. Plain exists would follow a link and report a
  // dangling one as gone.
  for (const char* name : {"git.json", "repo", "base-commit", "import-pending", "no-base", "waiting"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(sync / name))) << name;
  clear_repository_connection(sync);  // nothing left to do
  EXPECT_TRUE(fs::exists(sync));

  // A repo link goes as a link; what it points at stays.
  fs::create_directories(dir / "elsewhere");
  write_file_atomic(dir / "elsewhere/keep", "x");
  fs::create_directory_symlink(dir / "elsewhere", sync / "repo");
  write_file_atomic(sync / "git.json", "x");
  clear_repository_connection(sync);
  EXPECT_FALSE(fs::exists(fs::symlink_status(sync / "repo")));
  EXPECT_TRUE(fs::exists(dir / "elsewhere/keep"));
  // A folder that does not exist is accepted; an exception here would fail the test.
  clear_repository_connection(dir / "missing");
}

TEST(FolderSizeTest, CountsEntriesAndNeverFollowsLinks) {
  testing::TempDir dir;
  const fs::path repo = dir / "repo";
  fs::create_directories(repo / "a/b");
  write_file_atomic(repo / "one", std::string(100, 'x'));
  write_file_atomic(repo / "a/b/two", std::string(20, 'y'));
  // 100 + 20 bytes: the folders a and a/b add nothing of their own.
  EXPECT_EQ(repository_folder_size(repo), 120u);

  // A link to its own folder, and a link to a large folder elsewhere, each count
  // as the link itself (the length of the text they point to).
  fs::create_directory_symlink(".", repo / "a/loop");
  fs::create_directories(dir / "big");
  write_file_atomic(dir / "big/file", std::string(5000, 'z'));
  const std::string target = (dir / "big").string();
  fs::create_directory_symlink(target, repo / "big");
  // The link "." adds 1 and the other link adds the length of its target path. The 5000 bytes
  // behind it stay out of the sum.
  EXPECT_EQ(repository_folder_size(repo), 120u + 1u + target.size());
  EXPECT_EQ(repository_folder_size(dir / "missing"), 0u);
}

}  // namespace
}  // namespace zelt::git_sync
