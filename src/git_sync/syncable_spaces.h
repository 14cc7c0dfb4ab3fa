#pragma once
// The spaces this computer syncs for a person.
#include <filesystem>
#include <string_view>
#include <vector>

#include "git_sync/sync_dirs.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// The person's team spaces that are connected here (a team sync folder with
// git.json), in id order: those where the host lists the person with a role,
// or, where the host has said nothing about the person, where their member row
// is active. Then, last, the person's own space in the personal sync folder.
// Takes the database guard itself; a failing query counts as no team spaces.
std::vector<SpaceSyncDir> list_syncable_team_spaces(Core& core, const std::filesystem::path& data_dir,
                                                    std::string_view person_id);

}  // namespace zelt::git_sync
