#pragma once
// The team side of a git sync, reached through two hooks so that the run
// itself knows nothing of the team host: the membership step, and what a team
// space's fetch answered "no access" means. An unset hook does nothing.
#include <functional>
#include <optional>

#include "core/core.h"
#include "core/error.h"
#include "git_sync/run/sync_run_report.h"

namespace zelt::git_sync {

struct GitSyncRequest;

struct TeamSyncHooks {
  // The host's member listing for the run's report; none when nothing was
  // asked. Its AppError ends the run.
  std::function<std::optional<HostMembersSummary>(Core&, const GitSyncRequest&)> refresh_host_members;
  // A team space's fetch failed with "No access to the repository…": the
  // error that ends the run in its place, or none to end it with the fetch
  // error itself.
  std::function<std::optional<AppError>(Core&, const GitSyncRequest&, const AppError& fetch_error)>
      fetch_access_lost;
};

// The core's hooks; set once while the core is made, before any sync.
inline TeamSyncHooks& team_sync_hooks(Core& core) { return core.state<TeamSyncHooks>(); }

}  // namespace zelt::git_sync
