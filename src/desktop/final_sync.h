#pragma once
// Closing with a final sync: the first close request of "main" is held while a
// synced space has changes not yet synced; those spaces are pushed one after
// another on a thread of their own, and the window is closed again when they
// are done or after 20 seconds at most. When "main" is destroyed, the hidden
// render-check and calculation windows go with it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "core/json.h"
#include "sync/export/export_context.h"

namespace zelt::desktop {

using sync::SyncInclude;

// The fields of a space's sync configuration (git.json) the final sync looks at.
struct FinalSyncConfig {
  bool auto_sync = true;
  std::optional<std::string> token_rejected_at;
  std::optional<std::string> reset_by;
  SyncInclude include;
};

// One space this computer syncs for the signed-in person.
struct SyncCandidate {
  std::string space_id;
  std::filesystem::path sync_folder;
  bool team = false;
};

struct SelectedSpace {
  SyncCandidate space;
  FinalSyncConfig config;
};

// The signed-in space (last set by the front end) and whether a sync runs now.
struct SyncContext {
  std::optional<std::string> context_id;
  bool sync_running = false;
};

// What the final sync asks of the sync subsystems (tests put their own in place).
struct FinalSyncSeams {
  std::function<SyncContext(Core&)> sync_context;
  std::function<std::vector<SyncCandidate>(Core&, const std::filesystem::path& data_dir, const std::string& context_id)>
      list_candidates;
  // None when the folder has no readable configuration.
  std::function<std::optional<FinalSyncConfig>(const std::filesystem::path& sync_folder)> load_config;
  // Throws on a failed count (the space is then skipped).
  std::function<std::int64_t(db::Connection&, const std::string& space_id, const std::filesystem::path& data_dir,
                             const SyncInclude& include)>
      count_pending_changes;
  // Its outcome is reported by the sync itself; a failure does not stop the others.
  std::function<void(Core&, const SelectedSpace&, std::string_view mode)> run_space_sync;
};

// The sync subsystems' own answers: the signed-in context and the running sync
// of the sync states, the syncable spaces, git.json and the pending count, and
// the space's sync in the mode asked ("push").
FinalSyncSeams space_sync_seams();

// Process-wide: through Core::state<FinalSyncState>().
struct FinalSyncState {
  std::atomic<bool> started{false};  // set once, on the close that starts the final sync
  FinalSyncSeams seams = space_sync_seams();
  std::chrono::milliseconds limit = std::chrono::seconds(20);
};

// The windows as the final sync sees them.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // An ordinary close request; called from the waiting thread (the host moves it to the main thread).
  virtual void request_close(const std::string& label) = 0;
  // On the main thread: destroys at once, without a close request.
  virtual void destroy(const std::string& label) = 0;
  virtual std::vector<std::string> labels() const = 0;
};

// The candidates that need a final sync, in list order.
std::vector<SelectedSpace> select_close_sync_spaces(Core& core, const std::vector<SyncCandidate>& candidates,
                                                    const std::filesystem::path& data_dir);

// On a close request (main thread): true holds the window open while the
// final sync runs. Only the close request of "main" starts it; closing any
// other window does not use it up.
bool handle_close_request(Core& core, WindowHost& host, const std::string& label);

// On the destruction of a window (main thread): when it is "main", every
// "render-check-…" window and then every "python-run-<digits>" window is destroyed.
void handle_window_destroyed(WindowHost& host, const std::string& label);

}  // namespace zelt::desktop
