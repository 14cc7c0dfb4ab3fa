#pragma once
// "Sync now": the space's sync at once, waiting about a minute for a sync
// that is already running to end. Blocking: runs on the blocking pool.
#include <chrono>

#include "git_sync/git_config.h"
#include "git_sync/run/sync_run_report.h"
#include "git_sync/sync_dirs.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

inline constexpr int kSyncNowRetries = 60;
inline constexpr std::chrono::seconds kSyncNowRetryGap{1};

// run_space_sync in mode "sync", tried again 1 s later (the core's clock)
// while it answers that a sync is already running, at most 60 times; then,
// or when the core ends meanwhile, that answer. Every other error at once.
SyncRunReport sync_space_now(Core& core, const SpaceSyncDir& space, const GitConfig& config);

}  // namespace zelt::git_sync
