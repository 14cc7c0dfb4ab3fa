/*
 * Repeats a sync stage while its error text says another sync is running, sleeping between
 * attempts.
 */
#include "git_sync/connect/sync_when_free.h"

#include <string>

#include "core/clock_wait.h"
#include "core/error.h"
#include "git_sync/stages/sync_stage.h"

namespace zelt::git_sync {

SyncRunReport run_git_sync_when_free(Core& core, const GitSyncRequest& request) {
  for (int attempt = 0;; ++attempt) {
    try {
      return run_sync_stage(core, request);
    } catch (const AppError& error) {
      const bool busy = error.display().find("already running") != std::string::npos;
      // The wait is tested last, so the sixteenth failure, attempt 15, rethrows without sleeping.
      if (!busy || attempt + 1 == kSyncWhenFreeAttempts || wait_on_core_clock(core, kSyncWhenFreeGap)) throw;
    }
  }
}

}  // namespace zelt::git_sync
