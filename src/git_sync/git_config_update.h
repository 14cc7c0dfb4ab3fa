#pragma once
// Changing a space's git.json in place: read, change and save under one lock
// of the process, so that two writers (a sign-in clearing a refusal mark, a
// sync setting one, a switch of the automatic sync) never lose each other's
// change. Every read-change-save of a git.json goes through here.
#include <filesystem>
#include <functional>
#include <optional>

#include "git_sync/git_config.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// Loads the folder's configuration and lets `change` edit it; saves it when
// `change` answers true. Answers the configuration as it now is, or none when
// the folder has none (nothing is called then). A failed save throws AppError
// Io and leaves the file as it was.
std::optional<GitConfig> update_git_config(Core& core, const std::filesystem::path& sync_dir,
                                           const std::function<bool(GitConfig&)>& change);

}  // namespace zelt::git_sync
