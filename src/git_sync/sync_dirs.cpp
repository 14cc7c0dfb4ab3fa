/*
 * Works out where a space's sync folder lies, finds the connected team spaces on disk and wipes a
 * connection. A team space's id becomes part of a path only after the UUID check, so it cannot
 * name a folder elsewhere. Building and resolving throw, while listing and wiping pass over file
 * system errors. Team folders lie inside the personal one, which is why a wipe removes named
 * entries and not the folder itself.
 */
#include "git_sync/sync_dirs.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "core/core.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "sync/space/team_spaces.h"

namespace zelt::git_sync {

namespace fs = std::filesystem;

fs::path personal_sync_dir(const fs::path& data_dir) { return data_dir / "sync"; }

fs::path team_sync_root(const fs::path& data_dir) { return personal_sync_dir(data_dir) / "spaces"; }

SpaceSyncDir build_space_sync_dir(const fs::path& data_dir, std::string_view space_id, bool is_team) {
  if (!is_team) return SpaceSyncDir{std::string(space_id), personal_sync_dir(data_dir), false};
  if (!is_uuid_text(space_id)) throw AppError::other("Not a team space");
  return SpaceSyncDir{std::string(space_id), team_sync_root(data_dir) / std::string(space_id), true};
}

SpaceSyncDir resolve_space_sync_dir(Core& core, const fs::path& data_dir, std::string_view space_id) {
  if (trim_white_space(space_id).empty()) throw AppError::other("No one is signed in");
  bool team = false;
  {
    db::DatabaseGuard guard(core.database());
    team = sync::is_team_space(guard.conn(), space_id);
  }
  return build_space_sync_dir(data_dir, space_id, team);
}

std::vector<std::string> list_team_space_dirs(const fs::path& data_dir) {
  std::vector<std::string> ids;
  std::error_code ec;
  fs::directory_iterator it(team_sync_root(data_dir), ec);
  // A missing spaces folder ends here too and reads as no team spaces.
  if (ec) return ids;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = utf8_lossy(it->path().filename().string());
    if (!is_uuid_text(name)) continue;
    std::error_code file_ec;
    // An error while looking counts as no file, so the folder is left out.
    if (fs::is_regular_file(it->path() / kGitConfigFile, file_ec)) ids.push_back(std::move(name));
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<SpaceSyncDir> list_sync_dirs(const fs::path& data_dir) {
  // The personal entry carries an empty space_id, so callers cannot use it to look the space up.
  std::vector<SpaceSyncDir> dirs{build_space_sync_dir(data_dir, "", false)};
  for (const auto& id : list_team_space_dirs(data_dir)) {
    try {
      dirs.push_back(build_space_sync_dir(data_dir, id, true));
    } catch (const AppError&) {
      // Not a team space's name: not one of the folders.
    }
  }
  return dirs;
}

// git.json goes first: once it is gone the folder no longer lists as connected, even if a later
// removal fails.
void clear_repository_connection(const fs::path& sync_dir) {
  // Files are unlinked (never a folder of that name); the repo folder goes whole.
  ::unlink((sync_dir / kGitConfigFile).c_str());
  std::error_code ec;
  fs::remove_all(sync_dir / kRepoFolder, ec);
  // sync.lock is not among these: with the file gone, a second process could create and lock a new
  // one while the first still holds the old.
  for (auto marker : {kBaseCommitMarker, kImportPendingMarker, kNoBaseMarker, kWaitingMarker, kUnsentMarker,
                      kExportMarksFile})
    ::unlink((sync_dir / marker).c_str());
}

}  // namespace zelt::git_sync
