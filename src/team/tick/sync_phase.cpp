/*
 * Walks the syncable spaces and either hands each to the sync step or publishes its status. A
 * space is due by its times or by local changes that have settled, and the times are asked first.
 * That question can use up flags in the shared sync states, so it is asked only where automatic
 * sync is allowed.
 */
#include "team/tick/sync_phase.h"

#include <exception>

#include "core/core.h"
#include "core/db/slot.h"
#include "git_sync/sync_status.h"
#include "git_sync/syncable_spaces.h"
#include "sync/space/pending_changes.h"
#include "sync/tables/timestamps.h"

namespace zelt::team {

namespace {

bool auto_sync_allowed(const git_sync::GitConfig& config) {
  return config.auto_sync && !config.token_rejected_at && !config.reset_by;
}

// The states stay locked while the entry is tested and its flags are cleared, so one request
// cannot be taken twice.
bool is_due(Core& core, std::string_view space_id) {
  auto states = sync::lock_sync_states(core);
  const auto started = states->started;
  return take_due_by_time(states->entry(space_id), started, core.clock().monotonic_now());
}

// Local changes that have rested long enough, with no run just behind them.
bool local_changes_due(Core& core, const std::filesystem::path& data_dir, std::string_view space_id,
                       const git_sync::GitConfig& config) {
  sync::PendingCount pending;
  try {
    pending = db::with_database(core.database(), [&](db::Connection& conn) {
      return sync::count_pending_changes(conn, space_id, data_dir, config.include);
    });
  } catch (const std::exception&) {
    return false;
  }
  // The database work ends before the sync states are locked below, so the two are not held
  // together here.
  if (pending.count == 0) return false;
  const auto newest = pending.newest_change_at ? sync::parse_timestamp_millis(*pending.newest_change_at) : std::nullopt;
  const std::int64_t now_millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(core.clock().now().time_since_epoch()).count();
  // A newest change 90 seconds old still waits, as 90,000 is below 120,000. Without a readable
  // time the changes count as settled.
  const bool settled = !newest || now_millis - *newest >= kChangesSettledAfter.count();
  auto states = sync::lock_sync_states(core);
  const auto& entry = states->entry(space_id);
  const auto now = core.clock().monotonic_now();
  const bool recent_run = entry.last_attempt_at && now - *entry.last_attempt_at < kRecentRun;
  const bool retry_allowed = !entry.next_attempt_at || now >= *entry.next_attempt_at;
  return settled && !recent_run && retry_allowed;
}

void publish_status(Core& core, std::string_view space_id) {
  git_sync::publish_sync_status(core, git_sync::compute_sync_status(core, space_id));
}

}  // namespace

bool take_due_by_time(sync::SpaceSyncEntry& entry, sync::MonotonicTime started, sync::MonotonicTime now) {
  // Comes before the next-attempt test, so an explicit request overrides a retry delay.
  if (entry.retry_now) {
    entry.retry_now = false;
    entry.next_attempt_at.reset();
    return true;
  }
  // Holds back a resend and the regular round alike. Once this time has passed it does not make
  // the space due by itself.
  if (entry.next_attempt_at && now < *entry.next_attempt_at) return false;
  if (entry.resend_at && now >= *entry.resend_at) {
    entry.resend_at.reset();
    return true;
  }
  if (!entry.last_attempt_at) return now - started >= kFirstSyncAfter;
  // With a spread of 15 seconds the next round comes 315 seconds after the last attempt.
  return now - *entry.last_attempt_at >= kSyncEvery + entry.round_spread;
}

void sync_due_spaces(Core& core, const std::filesystem::path& data_dir, std::string_view signed_in_id,
                     const SpaceSyncStep& sync_space) {
  for (const auto& space : git_sync::list_syncable_team_spaces(core, data_dir, signed_in_id)) {
    const auto config = git_sync::load_git_config(space.dir);
    if (!config) {
      publish_status(core, space.space_id);
      continue;
    }
    const bool allowed = auto_sync_allowed(*config);
    // Local changes are counted only when the times do not already make the space due, which
    // spares the database query.
    const bool due = allowed && (is_due(core, space.space_id) ||
                                 local_changes_due(core, data_dir, space.space_id, *config));
    if (!due) {
      publish_status(core, space.space_id);
      continue;
    }
    try {
      sync_space(core, space, *config);
    } catch (const std::exception&) {
      // The step reported its own failure; the other spaces still get their turn.
    }
  }
}

}  // namespace zelt::team
