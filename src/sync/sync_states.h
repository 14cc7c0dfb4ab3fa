#pragma once
// The process-wide state of syncing: who is signed in (the context) and which
// space is syncing now. Reached through `core.state<SyncStates>()`, always under
// its own lock (`lock_sync_states`).
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

namespace zelt {
class Core;
}

namespace zelt::sync {

struct SyncStatus {
  // The signed-in person's personal space id, as the front end set it last.
  std::optional<std::string> context_id;
  // Present while a sync of any space runs.
  std::optional<std::string> running_space_id;
  std::chrono::steady_clock::time_point created = std::chrono::steady_clock::now();
};

struct SyncStates {
  std::mutex mutex;
  SyncStatus status;
};

// The state, locked until the handle goes away.
class LockedSyncStates {
 public:
  explicit LockedSyncStates(SyncStates& states) : lock_(states.mutex), status_(states.status) {}
  SyncStatus* operator->() { return &status_; }
  SyncStatus& operator*() { return status_; }

 private:
  std::unique_lock<std::mutex> lock_;
  SyncStatus& status_;
};

LockedSyncStates lock_sync_states(Core& core);

// A copy of the signed-in context id; none while no one is signed in.
std::optional<std::string> get_context_org(Core& core);
// Stores (or, with none, clears) the signed-in context id.
void set_context_org(Core& core, std::optional<std::string> context_id);

}  // namespace zelt::sync
