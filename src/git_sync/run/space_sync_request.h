#pragma once
// The request of one run for a space, as every caller of the run builds it:
// the core's database and version, and progress as "sync-progress" events.
#include <filesystem>
#include <optional>
#include <string>

#include "git_sync/run/git_sync_run.h"

namespace zelt::git_sync {

GitSyncRequest space_sync_request(Core& core, const std::filesystem::path& data_dir, const SpaceSyncDir& space,
                                  const GitConfig& config, const sync::MachineIdentity& machine,
                                  std::optional<std::string> token, SyncMode mode);

}  // namespace zelt::git_sync
