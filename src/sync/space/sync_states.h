#pragma once
// The live state of syncing in this process: who is signed in (the context),
// which space is syncing now, and what is known of each space. Reached through
// `lock_sync_states`, held only for short reads and writes: never while waiting
// for the database or sending an event. Nothing of it is stored.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::sync {

// The status line of one space, as the page shows it ("sync-status" payload).
struct SyncStatus {
  std::string space_id;
  // "idle", "pending", "decide", "offline", "attention", "syncing" or "off".
  std::string state;
  std::string text;
  std::uint64_t pending = 0;  // local changes not yet synced
  std::optional<std::string> last_sync_at;
  std::optional<std::string> last_error;
  std::uint64_t to_decide = 0;  // open conflicts plus groups of duplicate documents
  bool changed = false;         // a sync changed local records: the page reloads
  bool auto_sync = false;       // "auto" of the space's git.json; false without one

  // Members in declared order, "auto" for auto_sync.
  Json to_json() const;
  bool operator==(const SyncStatus&) const = default;
};

using MonotonicTime = std::chrono::steady_clock::time_point;

struct SpaceSyncEntry {
  std::optional<std::string> last_sync_at;  // last successful sync, as now_iso writes it
  std::optional<std::string> last_error;    // the sentence of the last failed run
  std::optional<SyncStatus> last_status;    // the status last published
  std::optional<MonotonicTime> last_attempt_at;
  std::optional<MonotonicTime> next_attempt_at;  // no automatic retry before this
  bool retry_now = false;                        // the next automatic pass syncs the space at once
  // A run that could not push its commit: the automatic sync tries again
  // from this time on, sooner than its usual round.
  std::optional<MonotonicTime> resend_at;
  // Drawn at every recorded run: the automatic round of this space comes this
  // much later (or, below zero, earlier), so that computers drift apart.
  std::chrono::milliseconds round_spread{0};
  // The sync log's last word on the space has been read (after a start, the
  // failure of a run before it is shown until a sync succeeds).
  bool log_read = false;
};

struct SyncStates {
  // The signed-in person's personal space id, as the page set it last.
  std::optional<std::string> context_org;
  // The space whose sync runs now; at most one at a time.
  std::optional<std::string> running_space;
  // When these states were first used, on the core's monotonic clock.
  MonotonicTime started{};
  std::map<std::string, SpaceSyncEntry, std::less<>> entries;

  // The space's entry, made empty on first reference.
  SpaceSyncEntry& entry(std::string_view space_id);
};

// The states, locked until the handle goes away.
class LockedSyncStates {
 public:
  LockedSyncStates(std::mutex& mutex, SyncStates& states) : lock_(mutex), states_(states) {}
  SyncStates* operator->() { return &states_; }
  SyncStates& operator*() { return states_; }

 private:
  std::unique_lock<std::mutex> lock_;
  SyncStates& states_;
};

LockedSyncStates lock_sync_states(Core& core);

// A copy of the signed-in context id; none while no one is signed in.
std::optional<std::string> get_context_org(Core& core);
// Stores (or, with none, clears) the signed-in context id.
void set_context_org(Core& core, std::optional<std::string> context_id);

}  // namespace zelt::sync
