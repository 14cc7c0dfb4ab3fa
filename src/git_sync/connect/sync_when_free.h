#pragma once
// A git sync that waits its turn: the first sync after connecting must not be
// refused only because another space's sync holds the lock for a moment.
#include <chrono>

#include "git_sync/run/git_sync_run.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

inline constexpr int kSyncWhenFreeAttempts = 16;
inline constexpr std::chrono::seconds kSyncWhenFreeGap{2};

// run_sync_stage, tried again 2 s later (the core's clock) while it answers
// that a sync is already running, at most 16 attempts in all; then, or when the
// core ends meanwhile, that answer. Every other error at once. Blocking.
SyncRunReport run_git_sync_when_free(Core& core, const GitSyncRequest& request);

}  // namespace zelt::git_sync
