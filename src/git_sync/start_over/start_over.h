#pragma once
// Starting a space's repository over: its remote branch's whole history is
// replaced by one fresh commit of this computer's export of the space. The
// new history is built in repo-new beside the current repository and
// force-pushed; only after the host took it do the folders swap, so any
// failure up to the push leaves the repository, its markers and the sync
// bookkeeping as they were. Every other computer then finds its syncs refused
// until it chooses how to continue.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "git_sync/git_config.h"
#include "git_sync/run/sync_run_report.h"
#include "git_sync/sync_dirs.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// The commit message's end after "Zelt sync from {machine}".
inline constexpr std::string_view kStartedOverMessageEnd = ": started over";

// The blocking body: under the sync lock and the sync folder's lock (both
// taken without waiting: "A sync is already running"), with this computer's machine identity, builds, pushes
// and swaps in the new history, then writes the attempt's sync log row (none
// when the lock or the identity failed) and, after a success, clears
// `reset_by`. Answers the report or throws the failure's sentence.
SyncRunReport start_over_repository(Core& core, const std::filesystem::path& data_dir, const SpaceSyncDir& space,
                                    const GitConfig& config, const std::optional<std::string>& token);

// The whole command for the space: only an owner may (the personal space is
// its person's); "No repository is connected"; a rejected sign-in answers
// "Needs your sign-in first." before any folder is touched; the body runs on
// the blocking pool ("Start-over task failed: {}"), and a success resets the
// refusal count and records the space's success.
SyncRunReport start_over_space(Core& core, std::string_view org_id);

}  // namespace zelt::git_sync
