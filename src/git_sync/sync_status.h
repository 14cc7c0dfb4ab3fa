#pragma once
// The one status line per space that the page shows: derived from the space's
// git.json, the live sync states, the sync log and the counts of local work,
// and sent as the "sync-status" event only when the page needs it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "git_sync/git_config.h"
#include "sync/space/sync_states.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

using sync::SyncStatus;

// Everything the status of a space is decided from.
struct StatusSnapshot {
  std::string space_id;
  std::optional<GitConfig> config;  // none: the space is not connected here
  bool signed_in = false;
  bool syncing = false;  // this space's sync runs now
  std::optional<std::string> last_sync_at;
  std::optional<std::string> last_error;
  // Commits made here that have not reached the repository: why the last push
  // did not go through (the unsent marker); none when everything was sent.
  std::optional<std::string> unsent;
  std::uint64_t pending = 0;
  std::uint64_t to_decide = 0;
};

// What the status tells of commits that wait to be sent, with the reason.
std::string unsent_sentence(std::string_view reason);

// State "off", text "Sync is off", counts 0, no error, not changed.
SyncStatus make_off_status(std::string_view space_id, std::optional<std::string> last_sync_at, bool auto_sync);

// The status rules: off without a configuration or a signed-in person; then the
// first that holds of syncing, started over elsewhere, sign-in refused, a
// failure that says the sign-in still works, an offline failure, any other
// failure, something to decide, commits not sent ("Not sent yet"), changes
// waiting, up to date. Commits not sent give the status their sentence as its
// error when no failure does.
SyncStatus decide_sync_status(const StatusSnapshot& snapshot);

// Gathers the snapshot of a space and decides its status. Never fails: every
// failure ends in a defined status (off, or zero counts). Takes the database
// guard itself, so the caller must not hold it. The first time a space is
// looked at in this process, a failed last sync in the sync log becomes its
// error (a run of an earlier start, or a connect that failed), so that the
// failure shows until a sync succeeds.
SyncStatus compute_sync_status(Core& core, std::string_view space_id);

// Keeps the status as the space's last one and sends "sync-status" when it
// differs from the last one kept, when it has `changed` set, or while the space
// syncs. A failure to send is ignored.
void publish_sync_status(Core& core, SyncStatus status);

// A success outside the sync run (connecting, joining, a start-over, sharing a
// machine): clears the last error and the retry wait, notes now as the last
// sync, asks the next automatic pass to sync, and publishes the status with
// `changed` set (so it is always sent).
void record_sync_success(Core& core, std::string_view space_id);

// Asks the next automatic pass to sync the space, and publishes its status now
// with `changed` set (so it is always sent): local records changed outside a
// sync. Never fails.
void refresh_space_sync_status(Core& core, std::string_view space_id);

}  // namespace zelt::git_sync
