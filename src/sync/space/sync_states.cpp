/*
 * Keeps the sync states of a core behind one mutex and gives access to them through a locked
 * handle. The context getter and setter go through the same handle, so they share the lock with
 * other users of the states.
 */
#include "sync/space/sync_states.h"

#include "core/core.h"

namespace zelt::sync {

namespace {

// The process-wide slot of the states and their lock.
struct SyncStatesCell {
  std::mutex mutex;
  SyncStates states;
  // Tells whether `started` has been set; it is read and written under the mutex.
  bool started_known = false;
};

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

Json SyncStatus::to_json() const {
  Json out = Json::object();
  out["space_id"] = space_id;
  out["state"] = state;
  out["text"] = text;
  out["pending"] = pending;
  out["last_sync_at"] = optional_text(last_sync_at);
  out["last_error"] = optional_text(last_error);
  out["to_decide"] = to_decide;
  out["changed"] = changed;
  // The field has another name because `auto` is a C++ keyword.
  out["auto"] = auto_sync;
  return out;
}

SpaceSyncEntry& SyncStates::entry(std::string_view space_id) {
  auto it = entries.find(space_id);
  // The first request for a space creates its default entry, so asking for an unknown id also adds
  // it.
  if (it == entries.end()) it = entries.emplace(std::string(space_id), SpaceSyncEntry{}).first;
  return it->second;
}

LockedSyncStates lock_sync_states(Core& core) {
  auto& cell = core.state<SyncStatesCell>();
  LockedSyncStates locked(cell.mutex, cell.states);
  // The first caller to take the lock fixes the start time, and later calls leave it alone.
  if (!cell.started_known) {
    cell.states.started = core.clock().monotonic_now();
    cell.started_known = true;
  }
  return locked;
}

// The temporary handle lives to the end of the statement, so the value is copied while the lock is
// held.
std::optional<std::string> get_context_org(Core& core) { return lock_sync_states(core)->context_org; }

void set_context_org(Core& core, std::optional<std::string> context_id) {
  lock_sync_states(core)->context_org = std::move(context_id);
}

}  // namespace zelt::sync
