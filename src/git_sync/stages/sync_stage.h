#pragma once
// The sync step of the run, join and start-over commands: one git sync under
// the process-wide sync lock, which is tried once and never waited for, and
// the progress of that sync on its way to the window.
#include "git_sync/run/git_sync_run.h"
#include "sync/space/progress.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// Takes the sync lock (held: AppError Other "A sync is already running"),
// checks that the request's space is the signed-in person's, and runs the
// sync; the lock goes on every way out.
SyncRunReport run_sync_stage(Core& core, const GitSyncRequest& request);

}  // namespace zelt::git_sync
