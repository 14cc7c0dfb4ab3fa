/*
 * Runs one round over the waiting leaves: list them, drop those still in their retry delay,
 * prepare the rest, settle them under the sync lock, then announce the results. The retry table in
 * the core's state links one turn to the next. Its own mutex is held only briefly, not across the
 * settling.
 */
#include "team/tick/leave_phase.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/core.h"
#include "git_sync/sync_status.h"
#include "sync/space/sync_lock.h"
#include "team/tick/leave_settlement.h"
#include "team/tick/pending_leaves.h"
#include "team/tick/tick_retries.h"

namespace zelt::team {

namespace {

std::vector<std::string> drop_waiting(Core& core, std::vector<std::string> ids,
                                      std::chrono::steady_clock::time_point now) {
  auto& retries = core.state<TeamTickRetries>();
  std::lock_guard lock(retries.mutex);
  // An entry holds its leave back only while it lies ahead of now: after a failure at second 100
  // the leave is tried again from second 700 on.
  std::erase_if(ids, [&](const std::string& id) {
    const auto it = retries.retry_at.find(id);
    return it != retries.retry_at.end() && it->second > now;
  });
  return ids;
}

void note_outcome(Core& core, const std::string& space_id, LeaveOutcome outcome,
                  std::chrono::steady_clock::time_point now) {
  auto& retries = core.state<TeamTickRetries>();
  std::lock_guard lock(retries.mutex);
  switch (outcome) {
    case LeaveOutcome::Left:
    case LeaveOutcome::Back:
      retries.retry_at.erase(space_id);
      break;
    case LeaveOutcome::RetryLater:
      retries.retry_at[space_id] = now + kLeaveRetryDelay;
      break;
    // An entry left here is already past, or drop_waiting would have held the leave back, so it
    // delays nothing.
    case LeaveOutcome::Stale:
      break;
  }
}

}  // namespace

void settle_pending_leaves(Core& core, const std::filesystem::path& data_dir, std::string_view signed_in_id,
                           std::chrono::steady_clock::time_point now) {
  const auto ids = drop_waiting(core, list_pending_leaves(data_dir), now);
  if (ids.empty()) return;
  // Tokens are renewed before the lock: a renewal takes it itself.
  std::vector<PendingLeave> leaves;
  for (const auto& id : ids) leaves.push_back(prepare_pending_leave(core, data_dir, id));

  std::vector<SettledLeave> settled;
  {
    std::optional<sync::SyncLockGuard> lock;
    try {
      lock.emplace(sync::try_begin_sync(core));
    } catch (const std::exception&) {
      return;  // a sync runs: no marker is touched this turn
    }
    for (const auto& leave : leaves) {
      auto result = settle_pending_leave(core, data_dir, leave, signed_in_id);
      if (!result) continue;
      // Read before the result is moved into the list below.
      note_outcome(core, leave.space_id, result->outcome, now);
      if (result->outcome == LeaveOutcome::Left || result->outcome == LeaveOutcome::Back)
        settled.push_back(std::move(*result));
    }
  }
  for (const auto& leave : settled) {
    try {
      emit_membership_event(core, leave.outcome == LeaveOutcome::Left ? kSpaceLeftEvent : kSpaceBackEvent,
                            leave.event);
    } catch (const std::exception&) {
    }
    // Outside the try, so the status is refreshed even when the event could not be sent.
    git_sync::refresh_space_sync_status(core, leave.event.space_id);
  }
}

}  // namespace zelt::team
