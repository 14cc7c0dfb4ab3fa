#pragma once
// The overview on a space's sync card: the configuration and whether a token is
// at hand, this computer's sync identity, the computers that write into the
// repository, the last sync, the room the local copy takes and the commit it
// stands on. Read only.
#include <filesystem>
#include <string_view>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// How many of the space's newest sync log rows are searched for the last sync.
inline constexpr int kOverviewLogRows = 20;

// {"config", "has_token", "machine", "machines", "last", "repo_bytes", "head"}.
// Blocking. The database guard is held for the sync log read alone: measuring
// a large repository or asking the keychain must not stall every other user
// of the database, and nothing in the answer needs the guard held longer.
// Throws the machine identity's and the sync log's errors; everything else
// that cannot be read shows as null, false, an empty list or 0.
Json read_repository_overview(Core& core, const std::filesystem::path& data_dir,
                              const std::filesystem::path& sync_dir, std::string_view space_id);

}  // namespace zelt::git_sync
