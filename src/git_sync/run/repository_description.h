#pragma once
// Whether the repository's tree may be synced with this space: written by a
// Zelt that this one can read, and holding this very space (a personal space's
// repository never serves a team, nor one team's another's).
#include <string_view>

#include "sync/tree/sync_tree.h"

namespace zelt::git_sync {

// Nothing when the tree has no readable manifest.json yet. Throws AppError
// Other: the manifest reader's error; "This repository was made by a newer
// Zelt (format {}). Update Zelt, then sync."; the space file's errors; or
// "This repository belongs to another space: {reason}".
void check_repository_manifest(const sync::SyncTree& tree, std::string_view space_id, bool is_team);

}  // namespace zelt::git_sync
