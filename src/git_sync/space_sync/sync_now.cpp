/*
 * Runs a space's sync and tries again while another sync is in the way, telling that case from
 * others by the error's text.
 */
#include "git_sync/space_sync/sync_now.h"

#include <string>

#include "core/clock_wait.h"
#include "core/error.h"
#include "git_sync/space_sync/run_outcome.h"
#include "git_sync/space_sync/space_sync.h"

namespace zelt::git_sync {

SyncRunReport sync_space_now(Core& core, const SpaceSyncDir& space, const GitConfig& config) {
  for (int retries = 0;; ++retries) {
    try {
      return run_space_sync(core, space, config, SyncMode::Sync);
    } catch (const AppError& error) {
      const bool busy = error.display().find("already running") != std::string::npos;
      if (!busy) throw;
      // With 60 retries the sync is started at most 61 times with 60 waits between; the count is
      // tested first, so no wait follows the last run.
      if (retries == kSyncNowRetries || wait_on_core_clock(core, kSyncNowRetryGap)) {
        // The user asked and it never started: the status says why.
        record_busy_refusal(core, space.space_id, error.display());
        throw;
      }
    }
  }
}

}  // namespace zelt::git_sync
