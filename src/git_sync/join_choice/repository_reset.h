#pragma once
// Rebuilding a space's local repository from the remote branch after another
// computer started it over: commits that were never pushed are dropped.
#include <filesystem>
#include <optional>
#include <string>

#include "git_sync/git_config.h"
#include "git_sync/remote/git_network.h"

namespace zelt::git_sync {

// Deletes the folder's repo (a failure is ignored), makes a new repository
// there on the configured branch with "origin", fetches the branch and, when
// the remote has it, takes it as it is. Then base-commit and import-pending
// go and an empty no-base is written: local and remote history share no base.
// A git step's error is thrown before any marker changes. The caller holds
// the sync lock.
void reset_repository_from_remote(const std::filesystem::path& sync_dir, const GitConfig& config,
                                  const std::optional<std::string>& token, const GitNetwork& network);

}  // namespace zelt::git_sync
