#pragma once
// One synchronisation of one space with its remote repository: commit what an
// interrupted run left, fetch and merge the space's branch, import what came
// in, export the space into the working tree, commit and push it (catching up
// and trying again while other computers push first, then importing what
// that brought in). Marker files in the sync folder carry
// what a run leaves unfinished to the next one. Blocking; the caller holds the
// sync lock for the whole run, and writes the sync log and the status.
#include <filesystem>
#include <optional>
#include <string>

#include "git_sync/git_config.h"
#include "git_sync/repository/git_tree_limits.h"
#include "git_sync/run/push_retries.h"
#include "git_sync/run/record_started_over.h"
#include "git_sync/run/sync_mode.h"
#include "git_sync/run/sync_run_report.h"
#include "git_sync/sync_dirs.h"
#include "sync/space/database_runner.h"
#include "sync/space/machine_identity.h"
#include "sync/space/progress.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// The input of one run, built by its caller.
struct GitSyncRequest {
  std::optional<std::string> token;  // the stored sign-in's token: the HTTPS password
  std::filesystem::path app_data_dir;
  std::string space_id;
  std::string app_version;        // written into exports: AppConfig::version
  sync::DatabaseRunner database;  // each database step under the guard, never across git work
  sync::ProgressSink progress;    // "sync-progress" (sync::progress_to_events)
  SpaceSyncDir sync_folder;
  GitConfig config;
  sync::MachineIdentity machine;
  SyncMode mode = SyncMode::Sync;
  // Import the repository's tree even when nothing new came in (the first sync
  // after connecting or joining).
  bool force_import = false;
  // What the merge may take into the working tree (tests lower it).
  GitTreeLimits tree_limits;
  // How long a refused push keeps catching up and trying again.
  PushBudget push_budget;
};

// The report of the run, or the AppError of the step that ended it (files,
// markers and commits of earlier steps stay). The caller holds the process's
// sync lock; the run holds the sync folder's own lock (another process on it:
// "A sync is already running") and first removes the git lock files that no
// live process can own, each with a warning.
SyncRunReport run_git_sync(Core& core, const GitSyncRequest& request);

}  // namespace zelt::git_sync
