#pragma once
// What the sync card shows of a space's connection: its configuration and
// whether the sync has a token for the repository at hand.
#include <filesystem>
#include <optional>

#include "core/json.h"
#include "git_sync/git_config.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// False without a configuration; true for a remote that is no web address (a
// shared folder needs no token, and the keychain is not asked); false while
// the host's refusal of the sign-in is marked; else whether a token is stored.
// May block on the keychain.
bool has_token_for(Core& core, const std::filesystem::path& data_dir, const std::optional<GitConfig>& config);

// {"config": ..., "has_token": ...} for the folder's git.json (config null
// when it does not load). Never fails.
Json read_config_view(Core& core, const std::filesystem::path& data_dir, const std::filesystem::path& sync_dir);

}  // namespace zelt::git_sync
