#pragma once
// The second part of every automatic sync turn: each space this computer syncs
// for the signed-in person, the personal space last, is synced when it is due
// and otherwise only has its status published.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

#include "git_sync/git_config.h"
#include "git_sync/sync_dirs.h"
#include "sync/space/sync_states.h"

namespace zelt {
class Core;
}

namespace zelt::team {

// The first sync comes this long after the sync states began; later ones this
// long after the last run.
inline constexpr std::chrono::seconds kFirstSyncAfter{20};
inline constexpr std::chrono::seconds kSyncEvery{300};
// Local changes are synced early once the newest is this old and the last run
// ended at least kRecentRun ago.
inline constexpr std::chrono::milliseconds kChangesSettledAfter{120'000};
inline constexpr std::chrono::seconds kRecentRun{60};

// Syncs one due space and publishes its status (production: run_space_sync in
// mode "sync"). Its failures are its own to report.
using SpaceSyncStep =
    std::function<void(Core&, const git_sync::SpaceSyncDir&, const git_sync::GitConfig&)>;

// Whether the space's times make it due now. A sync-soon flag makes it due at
// once and is consumed with the next-attempt time; a commit waiting to be
// sent again makes it due from its resend time on (consumed); the round comes
// kSyncEvery after the last run, moved by the entry's spread.
bool take_due_by_time(sync::SpaceSyncEntry& entry, sync::MonotonicTime started, sync::MonotonicTime now);

// Never throws: a failing step is the step's to report.
void sync_due_spaces(Core& core, const std::filesystem::path& data_dir, std::string_view signed_in_id,
                     const SpaceSyncStep& sync_space);

}  // namespace zelt::team
