#pragma once
// A plain sync with its sync log row, for work that already holds the sync
// lock (leaving a team space pushes its last changes first): no running
// claim, no status, no sign-in handling.
#include <filesystem>
#include <optional>
#include <string>

#include "git_sync/git_config.h"
#include "git_sync/run/git_sync_run.h"
#include "git_sync/sync_dirs.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// Refuses a rejected sign-in, a started-over repository, a remote that is not
// https and a missing token; otherwise runs the sync in mode "sync" and writes
// its sync log row (a failure to write it is ignored). The caller holds the
// sync lock.
SyncRunReport run_logged_git_sync(Core& core, const std::filesystem::path& data_dir, const SpaceSyncDir& space,
                                  const GitConfig& config, const std::optional<std::string>& token);

}  // namespace zelt::git_sync
