/*
 * Works out the one status of a space and sends it to the page. compute_sync_status gathers a
 * snapshot from the space's configuration, its marker, the shared sync states and the database;
 * decide_sync_status chooses the state from that snapshot alone, and publish_sync_status compares
 * the result with the last one kept before it emits. The space's entry in the sync states links
 * these calls: errors and times noted there by one show up in the next status. The lock on the
 * states is released before the database is queried or a function that takes the lock again is
 * called.
 */
#include "git_sync/sync_status.h"

#include <fmt/format.h>

#include "sync/space/duplicate_documents.h"
#include "core/core.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/space_sync/failure_class.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_markers.h"
#include "sync/space/pending_changes.h"

namespace zelt::git_sync {

namespace {

// Rows without a space_id belong to any space that is not a team: for a team's id only rows naming
// it match, for another id also the NULL rows. The queries that embed this text must bind the
// space id as ?1.
constexpr std::string_view kSpaceFilter =
    "(space_id = ?1 OR (space_id IS NULL AND NOT EXISTS (SELECT 1 FROM organizations o_ WHERE o_.id = ?1 AND "
    "o_.kind = 'team')))";

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

std::optional<std::string> last_successful_sync(db::Connection& conn, std::string_view space_id) {
  return conn.query_text(
      fmt::format("SELECT created_at FROM sync_log WHERE kind = 'sync' AND json_extract(report_json, '$.ok') = 1 "
                  "AND {} ORDER BY created_at DESC LIMIT 1",
                  kSpaceFilter),
      {db::Value(std::string(space_id))});
}

// The error of the space's latest sync, when that sync failed; none when it
// succeeded or there is none.
std::optional<std::string> failure_of_latest_sync(db::Connection& conn, std::string_view space_id) {
  std::optional<std::string> failure;
  conn.for_each(fmt::format("SELECT json_extract(report_json, '$.ok'), json_extract(report_json, '$.report.error') "
                            "FROM sync_log WHERE kind = 'sync' AND {} ORDER BY created_at DESC LIMIT 1",
                            kSpaceFilter),
                {db::Value(std::string(space_id))}, [&](db::Statement& row) {
                  // Only a row with an explicit false `ok` and an error counts as failed; a report
                  // that lacks either is passed over. As the query takes just the newest row, a
                  // failure followed by a success is not found.
                  if (row.is_null(0) || row.is_null(1) || row.integer(0) != 0) return;
                  const std::string text = row.text(1);
                  if (!trim_white_space(text).empty()) failure = text;
                });
  return failure;
}

// A failure the sync log remembers from before this process looked at the
// space becomes the space's error, unless a run of this process came first.
void take_remembered_failure(Core& core, std::string_view space_id) {
  {
    auto states = sync::lock_sync_states(core);
    auto& entry = states->entry(space_id);
    if (entry.log_read) return;
    // Marked before the log is read, so a second caller does not read it again; a query that fails
    // below is therefore not repeated either.
    entry.log_read = true;
  }
  std::optional<std::string> failure;
  try {
    db::DatabaseGuard guard(core.database());
    failure = failure_of_latest_sync(guard.conn(), space_id);
  } catch (const std::exception&) {
    return;
  }
  if (!failure) return;
  auto states = sync::lock_sync_states(core);
  auto& entry = states->entry(space_id);
  // The lock was free during the query, so a sync may have noted an attempt or an error by now.
  // What this process saw itself wins over the older log entry.
  if (!entry.last_error && !entry.last_attempt_at) entry.last_error = failure_sentence(*failure);
}

struct Counts {
  std::uint64_t pending = 0;
  std::uint64_t to_decide = 0;
};

// Both counts come from one hold of the database guard. A failure outside the inner try gives 0
// for both, even when pending was already counted, while a failed listing of copies keeps the
// other numbers. With 3 open conflicts and 2 groups of copies, to_decide is 5.
Counts count_waiting_work(Core& core, std::string_view space_id, const std::filesystem::path& data_dir,
                          const SyncInclude& include) {
  try {
    db::DatabaseGuard guard(core.database());
    auto& conn = guard.conn();
    Counts counts;
    counts.pending = sync::count_pending_changes(conn, space_id, data_dir, include).count;
    counts.to_decide = static_cast<std::uint64_t>(
        conn.query_int(fmt::format("SELECT count(*) FROM sync_conflicts WHERE resolved_at IS NULL AND {}",
                                   kSpaceFilter),
                       {db::Value(std::string(space_id))})
            .value_or(0));
    // Each group of copies of one file waits for the user's merge; a failed
    // listing counts as none.
    try {
      counts.to_decide += sync::list_duplicate_groups(conn, space_id).size();
    } catch (const std::exception&) {
    }
    return counts;
  } catch (const std::exception&) {
    return Counts{};
  }
}

}  // namespace

SyncStatus make_off_status(std::string_view space_id, std::optional<std::string> last_sync_at, bool auto_sync) {
  SyncStatus s;
  s.space_id = std::string(space_id);
  s.state = "off";
  s.text = "Sync is off";
  s.last_sync_at = std::move(last_sync_at);
  s.auto_sync = auto_sync;
  return s;
}

std::string unsent_sentence(std::string_view reason) {
  return fmt::format(
      "Your latest changes are saved on this computer but have not reached the repository yet; Zelt sends them "
      "with the next sync. The last try: {}",
      reason);
}

// Reads no shared state, so the same snapshot gives the same status. The error is settled first,
// because the wording of the state further down is taken from it.
SyncStatus decide_sync_status(const StatusSnapshot& snap) {
  if (!snap.config) return make_off_status(snap.space_id, snap.last_sync_at, false);
  const GitConfig& config = *snap.config;
  if (!snap.signed_in) return make_off_status(snap.space_id, snap.last_sync_at, config.auto_sync);

  const std::optional<std::string>& error = snap.last_error;
  const std::string lower_error = error ? ascii_lower(*error) : std::string();
  // Failures are told apart by their wording, here and in the offline test below, so a change to
  // those sentences changes the state shown. Lower-casing the error first makes the match
  // independent of capitals.
  const bool still_works = error && contains(lower_error, "sign-in still works");

  SyncStatus s;
  s.space_id = snap.space_id;
  s.pending = snap.pending;
  s.last_sync_at = snap.last_sync_at;
  s.to_decide = snap.to_decide;
  s.auto_sync = config.auto_sync;
  if (config.token_rejected_at && !error) s.last_error = "Needs your sign-in: the host no longer accepts the stored one.";
  else if (!still_works) s.last_error = error;
  // A failure that says the sign-in still works was left out just above, so the unsent sentence
  // can take its place; a failure that is shown is not replaced.
  if (!s.last_error && snap.unsent) s.last_error = unsent_sentence(*snap.unsent);

  // Looks at the error that is shown, not the one in the snapshot, so it must run after
  // s.last_error is settled. "Authentication failed" gives "Needs your sign-in", "Disk is full"
  // gives "Needs your attention".
  const auto sign_in_wording = [&] {
    const std::string shown = s.last_error ? ascii_lower(*s.last_error) : std::string();
    for (std::string_view word : {"sign-in", "credential", "authentication", "token"})
      if (contains(shown, word)) return std::string("Needs your sign-in");
    return std::string("Needs your attention");
  };
  const std::string to_decide = fmt::format("{} to decide", snap.to_decide);

  if (snap.syncing) {
    s.state = "syncing";
    s.text = "Syncing";
  } else if (config.reset_by) {
    // The text stays empty here because the statement before the return sets it, which also
    // replaces "Syncing" when a sync runs.
    s.state = "decide";
  } else if (config.token_rejected_at) {
    s.state = "attention";
    s.text = sign_in_wording();
  } else if (still_works && snap.to_decide == 0) {
    s.state = "pending";
    s.text = "Retrying shortly";
  } else if (still_works) {
    s.state = "decide";
    s.text = to_decide;
  } else if (error && (contains(lower_error, "could not reach") || contains(lower_error, "offline"))) {
    s.state = "offline";
    s.text = fmt::format("Offline, {} waiting", snap.pending);
  } else if (error) {
    s.state = "attention";
    s.text = sign_in_wording();
  } else if (snap.to_decide > 0) {
    s.state = "decide";
    s.text = to_decide;
  } else if (snap.unsent) {
    s.state = "pending";
    s.text = "Not sent yet";
  } else if (snap.pending > 0) {
    s.state = "pending";
    s.text = fmt::format("{} waiting", snap.pending);
  } else {
    s.state = "idle";
    s.text = "Up to date";
  }
  // A repository started over elsewhere waits for the user's choice, syncing or not.
  if (config.reset_by) s.text = fmt::format("Started over from {}: choose", *config.reset_by);
  return s;
}

SyncStatus compute_sync_status(Core& core, std::string_view space_id) {
  std::filesystem::path data_dir;
  SpaceSyncDir dir;
  try {
    data_dir = resolve_app_data_dir(core);
    dir = resolve_space_sync_dir(core, data_dir, space_id);
  } catch (const std::exception&) {
    return make_off_status(space_id, std::nullopt, false);
  }

  StatusSnapshot snap;
  snap.space_id = std::string(space_id);
  snap.config = load_git_config(dir.dir);
  if (snap.config) {
    // Must come before the states are copied below, since it may set the last_error that the
    // snapshot picks up. It takes the states lock and the database guard itself, so neither may be
    // held here.
    take_remembered_failure(core, space_id);
    snap.unsent = read_marker(dir.dir, kUnsentMarker);
  }
  {
    auto states = sync::lock_sync_states(core);
    snap.signed_in = states->context_org.has_value();
    snap.syncing = states->running_space && *states->running_space == space_id;
    const auto& entry = states->entry(space_id);
    snap.last_sync_at = entry.last_sync_at;
    snap.last_error = entry.last_error;
  }
  // The log is asked only while the entry has no time. A time that is found is kept in the entry
  // and spares later calls the query; a space without a successful sync is looked up again on the
  // next call.
  if (!snap.last_sync_at) {
    try {
      db::DatabaseGuard guard(core.database());
      snap.last_sync_at = last_successful_sync(guard.conn(), space_id);
    } catch (const std::exception&) {
    }
    if (snap.last_sync_at) sync::lock_sync_states(core)->entry(space_id).last_sync_at = snap.last_sync_at;
  }

  // Without a configuration or a signed-in person the decision is "off" and does not use the
  // counts, so the work of counting is skipped.
  if (snap.config && snap.signed_in) {
    Counts counts = count_waiting_work(core, space_id, data_dir, snap.config->include);
    snap.pending = counts.pending;
    snap.to_decide = counts.to_decide;
  }
  return decide_sync_status(snap);
}

// Comparing and storing happen under one lock, so two callers cannot both compare with the same
// old status. The event goes out after the lock is released. A space's first status has nothing to
// compare with and counts as different.
void publish_sync_status(Core& core, SyncStatus status) {
  bool differs = false;
  {
    auto states = sync::lock_sync_states(core);
    auto& entry = states->entry(status.space_id);
    differs = !entry.last_status || *entry.last_status != status;
    entry.last_status = status;
  }
  if (!differs && !status.changed && status.state != "syncing") return;
  try {
    core.events().emit("sync-status", status.to_json());
  } catch (const std::exception&) {
  }
}

void record_sync_success(Core& core, std::string_view space_id) {
  const std::string now = now_iso(core);
  {
    auto states = sync::lock_sync_states(core);
    auto& entry = states->entry(space_id);
    entry.last_error.reset();
    entry.next_attempt_at.reset();
    entry.last_sync_at = now;
    // Keeps take_remembered_failure from bringing an older failure out of the log right after this
    // success cleared the error.
    entry.log_read = true;
  }
  refresh_space_sync_status(core, space_id);
}

void refresh_space_sync_status(Core& core, std::string_view space_id) {
  // The lock lasts only for this statement; compute_sync_status takes it again on the next line.
  sync::lock_sync_states(core)->entry(space_id).retry_now = true;
  SyncStatus status = compute_sync_status(core, space_id);
  status.changed = true;
  publish_sync_status(core, std::move(status));
}

}  // namespace zelt::git_sync
