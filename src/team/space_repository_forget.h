#pragma once
// Taking a left space's repository connection off this computer: its
// sign-ins (unless another space relies on the same one), git.json, the
// repository and markers, and a team space's whole sync folder. Nothing here
// fails, and nothing outside the data directory is touched. Blocks on the
// keychain: callers are worker threads.
#include <filesystem>
#include <string_view>

#include "git_sync/sync_dirs.h"

namespace zelt {
class Core;
}

namespace zelt::team {

void forget_space_repository(Core& core, const std::filesystem::path& data_dir, const git_sync::SpaceSyncDir& dir);

// Drops the space's entry of the live sync states (its status, errors and
// retry times), so nothing of it is shown or retried.
void forget_space_sync_state(Core& core, std::string_view space_id);

}  // namespace zelt::team
