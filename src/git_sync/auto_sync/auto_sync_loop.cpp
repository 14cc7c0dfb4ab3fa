/*
 * Purges old history, then alternates a random wait with one sync pass until the wait reports the
 * core's end.
 */
#include "git_sync/auto_sync/auto_sync_loop.h"

#include "core/clock_wait.h"
#include "core/core.h"
#include "git_sync/auto_sync/auto_sync_pass.h"
#include "git_sync/auto_sync/history_purge.h"
#include "git_sync/sync_jitter.h"

namespace zelt::git_sync {

void run_auto_sync_loop(Core& core) {
  purge_expired_history(core);
  // Drawn anew for every round; the first pass also comes only after a wait.
  while (!wait_on_core_clock(core, draw_sync_jitter(core, kAutoSyncInterval - kAutoSyncSpread,
                                                    kAutoSyncInterval + kAutoSyncSpread))) {
    try {
      // Waiting for the pass here keeps two from overlapping.
      core.run_blocking([&core] { run_auto_sync_pass(core); });
    } catch (...) {
      // A failed pass changes nothing; the next one tries again.
    }
  }
}

void start_auto_sync_loop(Core& core) {
  core.tasks().spawn([&core] { run_auto_sync_loop(core); });
}

}  // namespace zelt::git_sync
