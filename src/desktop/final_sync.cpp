/*
 * Holds back the closing of the main window while spaces with pending changes are pushed.
 * handle_close_request selects the spaces and starts a waiting thread; that one starts a syncing
 * thread, waits for its done signal or the time limit, and asks for the close again. This second
 * request finds started set and passes. Where the selection cannot be made, the close goes ahead.
 * Both threads are detached and hold core by reference, so core, and for the waiting thread the
 * host too, must outlive them.
 */
#include "desktop/final_sync.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "desktop/window_labels.h"

namespace zelt::desktop {

namespace {

// The done signal: one message from the syncing thread; the wait also ends
// when the sending end is gone without one.
struct DoneChannel {
  std::mutex mutex;
  std::condition_variable cv;
  bool closed = false;
  void close() {
    {
      // Changing the flag under the lock keeps a waiter from missing the signal between its test
      // and its sleep.
      std::lock_guard lock(mutex);
      closed = true;
    }
    cv.notify_all();
  }
  void wait_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    // The predicate covers a close that came before the wait as well as spurious wake-ups.
    cv.wait_for(lock, limit, [&] { return closed; });
  }
};

// Signals from its destructor, so the wait ends however the syncing thread lets go of it.
struct DoneSender {
  explicit DoneSender(std::shared_ptr<DoneChannel> c) : channel(std::move(c)) {}
  DoneSender(const DoneSender&) = delete;
  DoneSender& operator=(const DoneSender&) = delete;
  ~DoneSender() { channel->close(); }
  // Shared, because the waiter may reach its limit and return while the sync still runs.
  std::shared_ptr<DoneChannel> channel;
};

void sync_spaces_before_close(Core& core, FinalSyncSeams seams, std::vector<SelectedSpace> spaces,
                              std::shared_ptr<DoneSender> done) {
  for (const auto& space : spaces) {
    try {
      if (seams.run_space_sync) seams.run_space_sync(core, space, "push");
    } catch (...) {
      // A failing space does not stop the others; the sync reports its own outcome.
    }
  }
  done.reset();  // the done signal
}

void close_after_final_sync(Core& core, WindowHost& host, std::string label, FinalSyncSeams seams,
                            std::vector<SelectedSpace> spaces, std::chrono::milliseconds limit) {
  auto channel = std::make_shared<DoneChannel>();
  try {
    auto sender = std::make_shared<DoneSender>(channel);
    // The sender is moved, not copied: a copy kept here would outlive done.reset() and make the
    // wait last the full limit.
    std::thread(sync_spaces_before_close, std::ref(core), std::move(seams), std::move(spaces), std::move(sender))
        .detach();
    channel->wait_for(limit);
  } catch (const std::system_error&) {
    // No syncing thread: close at once.
  }
  host.request_close(label);
}

}  // namespace

std::vector<SelectedSpace> select_close_sync_spaces(Core& core, const std::vector<SyncCandidate>& candidates,
                                                    const std::filesystem::path& data_dir) {
  const FinalSyncSeams& seams = core.state<FinalSyncState>().seams;
  std::vector<SelectedSpace> selected;
  for (const auto& candidate : candidates) {
    try {
      auto config = seams.load_config(candidate.sync_folder);
      if (!config || !config->auto_sync || config->token_rejected_at || config->reset_by) continue;
      std::int64_t pending = 0;
      {
        // The guard lives for this one count and is released before the next configuration is
        // loaded.
        db::DatabaseGuard guard(core.database());
        if (!guard.has_connection()) continue;
        pending = seams.count_pending_changes(guard.conn(), candidate.space_id, data_dir, config->include);
      }
      if (pending > 0) selected.push_back(SelectedSpace{candidate, *config});
    } catch (...) {
      // No configuration, no database or a failed count: the space is skipped.
    }
  }
  return selected;
}

bool handle_close_request(Core& core, WindowHost& host, const std::string& label) {
  // Only the application window's close is the user quitting.
  if (label != kMainWindow) return false;
  FinalSyncState& state = core.state<FinalSyncState>();
  if (state.started.load(std::memory_order_acquire)) return false;
  std::filesystem::path data_dir;
  try {
    data_dir = resolve_app_data_dir(core);
  } catch (...) {
    return false;
  }
  SyncContext context;
  std::vector<SyncCandidate> candidates;
  try {
    context = state.seams.sync_context(core);
    if (!context.context_id || context.sync_running) return false;
    candidates = state.seams.list_candidates(core, data_dir, *context.context_id);
  } catch (...) {
    return false;
  }
  auto selected = select_close_sync_spaces(core, candidates, data_dir);
  if (selected.empty()) return false;
  // Raised before the thread exists, so the close it requests cannot begin a second sync. With
  // nothing selected the flag stays down and a later close checks afresh.
  state.started.store(true, std::memory_order_release);
  try {
    std::thread(close_after_final_sync, std::ref(core), std::ref(host), label, state.seams, std::move(selected),
                state.limit)
        .detach();
  } catch (const std::system_error&) {
    return false;  // no waiting thread: the window closes now
  }
  return true;
}

void handle_window_destroyed(WindowHost& host, const std::string& label) {
  if (label != kMainWindow) return;
  // labels() returns its list by value, so destroying windows does not disturb the loop.
  for (const auto& l : host.labels())
    if (is_render_check_label(l)) host.destroy(l);
  for (const auto& l : host.labels())
    if (is_python_window_label(l)) host.destroy(l);
}

}  // namespace zelt::desktop
