#pragma once
// Where each space's sync folder lives, what it holds, and how a connection is
// wiped. The personal space syncs in <data>/sync, a team space in
// <data>/sync/spaces/<space id>. Nothing here locks or touches the network.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// Names inside a sync folder.
inline constexpr std::string_view kGitConfigFile = "git.json";
inline constexpr std::string_view kRepoFolder = "repo";
// The repository commit the space's local data matches (40 hex digits, no line end).
inline constexpr std::string_view kBaseCommitMarker = "base-commit";
// Present, holding the base commit, while merged records still wait to be imported.
inline constexpr std::string_view kImportPendingMarker = "import-pending";
// Empty; present while the local data has no base commit in the repository.
inline constexpr std::string_view kNoBaseMarker = "no-base";
// A JSON array naming the records an import held back.
inline constexpr std::string_view kWaitingMarker = "waiting";
// Present while commits made here have not reached the repository: why the
// last push did not go through (a sentence), for the status to tell.
inline constexpr std::string_view kUnsentMarker = "unsent";
// What the last export left in each record file of the repository (export_marks.h).
inline constexpr std::string_view kExportMarksFile = "export-marks";
// Empty; locked (never removed) by the process that works on the folder.
inline constexpr std::string_view kSyncLockFile = "sync.lock";

struct SpaceSyncDir {
  std::string space_id;
  std::filesystem::path dir;
  bool is_team = false;
};

// <data>/sync
std::filesystem::path personal_sync_dir(const std::filesystem::path& data_dir);
// <data>/sync/spaces
std::filesystem::path team_sync_root(const std::filesystem::path& data_dir);

// The folder of a space; a team space's id must be a UUID text, else AppError
// Other "Not a team space". Creates nothing.
SpaceSyncDir build_space_sync_dir(const std::filesystem::path& data_dir, std::string_view space_id, bool is_team);

// The space's folder, asking the database whether it is a team space. AppError
// Other "No one is signed in" for a blank id; the database guard's own errors
// unchanged (the caller must not hold the guard); "Not a team space".
SpaceSyncDir resolve_space_sync_dir(Core& core, const std::filesystem::path& data_dir, std::string_view space_id);

// The ids of the team spaces connected on this computer: folders under
// <data>/sync/spaces named by a UUID text that hold a regular git.json, in
// ascending byte order. Never fails.
std::vector<std::string> list_team_space_dirs(const std::filesystem::path& data_dir);

// Every sync folder of this computer: the personal space's first (whether or
// not it exists), then each team space of list_team_space_dirs in its order.
// Never fails; callers load git.json themselves.
std::vector<SpaceSyncDir> list_sync_dirs(const std::filesystem::path& data_dir);

// Forgets the space's repository on this computer: git.json, the repo folder
// (a link named repo is removed as a link), the markers and the export marks.
// Never fails.
void clear_repository_connection(const std::filesystem::path& sync_dir);

}  // namespace zelt::git_sync
