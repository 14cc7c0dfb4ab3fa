/*
 * Matches the team folders found on disk with the teams the database grants the person, and builds
 * a sync folder entry for those in both.
 */
#include "git_sync/syncable_spaces.h"

#include <algorithm>
#include <string>

#include "core/core.h"

namespace zelt::git_sync {

namespace {

// A host row for the person decides alone: with a NULL role it excludes the team even when the
// member row is active. The member row counts only without a host row.
constexpr std::string_view kPersonsTeamSpaces =
    "SELECT o.id FROM organizations o WHERE o.kind = 'team' AND (\n"
    "           EXISTS (SELECT 1 FROM space_host_me h WHERE h.space_id = o.id AND h.user_id = ?1 AND h.role IS NOT "
    "NULL)\n"
    "           OR (NOT EXISTS (SELECT 1 FROM space_host_me h WHERE h.space_id = o.id AND h.user_id = ?1)\n"
    "               AND EXISTS (SELECT 1 FROM space_members m WHERE m.space_id = o.id AND m.user_id = ?1 AND "
    "m.status = 'active')))\n"
    "         ORDER BY o.id";

}  // namespace

std::vector<SpaceSyncDir> list_syncable_team_spaces(Core& core, const std::filesystem::path& data_dir,
                                                    std::string_view person_id) {
  std::vector<std::string> ids;
  try {
    db::DatabaseGuard guard(core.database());
    guard.conn().for_each(kPersonsTeamSpaces, {db::Value(std::string(person_id))},
                          [&](db::Statement& s) { ids.push_back(s.text(0)); });
  } catch (const std::exception&) {
    ids.clear();
  }
  std::vector<SpaceSyncDir> out;
  for (const auto& id : list_team_space_dirs(data_dir)) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) continue;
    try {
      out.push_back(build_space_sync_dir(data_dir, id, true));
    } catch (const std::exception&) {
    }
  }
  // Built outside any try, so a failure here reaches the caller, while a team folder that fails is
  // skipped.
  out.push_back(build_space_sync_dir(data_dir, person_id, false));
  return out;
}

}  // namespace zelt::git_sync
