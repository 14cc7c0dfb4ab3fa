/*
 * Carries a leave through from the first sync to the removal of the data. Everything up to the
 * mark can refuse without recording a leave. After that the path splits: with a host that keeps
 * the people the local record is enough, otherwise a marker file and the member row are written, a
 * further sync sends them, and a new read of the repository decides. That read ends in one of
 * three ways: finished, pending with the marker kept, or undone with an error. The sync lock is
 * held from before the checks until the end.
 */
#include "team/leave/connected_leave.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/core.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "git_sync/github_renewal.h"
#include "git_sync/remote/git_network.h"
#include "git_sync/space_sync/logged_run.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/host/host_target.h"
#include "team/leave/leave_finish.h"
#include "team/leave/leave_refusal.h"
#include "team/leaving_marker.h"
#include "team/member_rows.h"
#include "team/remote_member_files.h"
#include "team/tick/leave_settlement.h"

namespace zelt::team {

namespace {

namespace fs = std::filesystem;
using git_sync::SyncRunReport;

std::string error_text(std::exception_ptr error) { return to_app_error(std::move(error)).display(); }

// The syncs before the leave is marked: whatever fails, nothing has changed yet.
SyncRunReport sync_first(Core& core, const LeaveContext& leave, const git_sync::GitConfig& config,
                         const std::optional<std::string>& token) {
  try {
    return git_sync::run_logged_git_sync(core, leave.data_dir, leave.sync_dir, config, token);
  } catch (...) {
    throw AppError::other(fmt::format("Nothing changed: Zelt could not sync {} first ({}).", leave.name,
                                      error_text(std::current_exception())));
  }
}

void add_import_warnings(const SyncRunReport& report, std::vector<std::string>& warnings) {
  if (!report.import_report) return;
  for (const auto& w : report.import_report->warnings) warnings.push_back(w);
}

void refuse_when_marker_exists(const LeaveContext& leave) {
  // The status is read without following links, so a dangling link still counts as a marker. A
  // status that cannot be read counts as no marker.
  const auto path = leaving_marker_path(leave.data_dir, leave.sync_dir.space_id);
  std::error_code ec;
  if (!path || !fs::exists(fs::symlink_status(*path, ec))) return;
  const auto marker = read_leaving_marker(*path);
  // A marker that does not read, or names nobody, is treated as this person's own leave; only one
  // that names someone else gets the other sentence.
  if (!marker || !marker->person || *marker->person == leave.person)
    throw AppError::other(fmt::format("Your leave of {} is already under way on this computer.", leave.name));
  throw AppError::other(fmt::format(
      "Another account's leave of {} on this computer is not settled yet. Try again in a few minutes.", leave.name));
}

std::string host_name_of(Core& core, const git_sync::GitConfig& config) {
  const auto target = git_sync::team_host_target(config.remote, config.host_kind, core.config().hosts);
  return target ? git_sync::host_display_name(*target) : std::string("the team's git host");
}

// Gives back the row as it was before the leave; leave_through_repository needs its role to judge
// the last-owner case and to undo.
MembershipRow mark_left(Core& core, const LeaveContext& leave, std::string_view at) {
  return db::with_database(core.database(), [&](db::Connection& conn) {
    db::Transaction tx(conn);
    auto previous = mark_member_left(conn, core.clock().now(), leave.sync_dir.space_id, leave.person, at);
    tx.commit();
    return previous;
  });
}

// The host keeps the people: the leave is recorded here, and the person stays
// in the host's project until an administrator removes them there.
LeaveResult leave_host_managed(Core& core, const LeaveContext& leave, const git_sync::GitConfig& config,
                               const std::vector<SyncRunReport>& runs) {
  // Looked up before the row is marked, so an error here leaves the membership as it was.
  const auto host = host_name_of(core, config);
  mark_left(core, leave, now_iso(core));
  LeaveResult result{leave.sync_dir.space_id, leave.name, {}, false, false};
  for (const auto& run : runs) add_import_warnings(run, result.warnings);
  result.warnings.push_back(fmt::format(
      "You are still in the project on {}. To leave {} for good, ask your administrator to remove you there.", host,
      leave.name));
  remove_data_after_leave(core, leave.data_dir, leave.person, result);
  // Set even when some data could not be removed: that failure is already a warning in the result,
  // and the leave itself stands.
  result.confirmed = true;
  return result;
}

// Holds a report or an error text, so a failure can be weighed later together with what the
// repository shows.
struct ThirdSync {
  std::optional<SyncRunReport> report;
  std::string error;  // when it failed
};

// Missing files mean the repository could not be read, which differs from an empty list, where it
// was read and names nobody.
struct RepositoryView {
  std::optional<std::vector<sync::MemberFile>> files;
  std::string error;  // when they were not read
};

// The pointer leads into the given vector and is valid only while that vector is unchanged.
const sync::MemberFile* file_of(const std::vector<sync::MemberFile>& files, std::string_view person) {
  for (const auto& file : files)
    if (file.user_id == person) return &file;
  return nullptr;
}

bool another_active_owner(const std::vector<sync::MemberFile>& files, std::string_view person) {
  for (const auto& file : files)
    if (file.user_id != person && file.role == "owner" && file.status == "active") return true;
  return false;
}

// The person is a member again; a database error keeps the marker, for the
// team tick to settle the leave.
void undo_leave(Core& core, const LeaveContext& leave, std::string_view role, std::string_view at,
                const fs::path& marker) {
  // The row is committed before the marker is cleared; the other way round, a database error would
  // leave the person marked as left with nothing to settle it.
  db::with_database(core.database(), [&](db::Connection& conn) {
    db::Transaction tx(conn);
    reactivate_member(conn, core.clock().now(), leave.sync_dir.space_id, leave.person, role, at);
    tx.commit();
  });
  write_leaving_marker(marker, std::nullopt);
}

// The repository keeps the people: the leave goes there in the person's member
// file, and only a fresh fetch that shows it lets the data come off.
LeaveResult leave_through_repository(Core& core, const LeaveContext& leave, const git_sync::GitConfig& config,
                                     const std::optional<std::string>& token, const std::vector<SyncRunReport>& runs) {
  const auto& space_id = leave.sync_dir.space_id;
  db::with_database(core.database(), [&](db::Connection& conn) {
    // The syncs may have brought news of the others.
    if (auto refusal = leave_refusal(conn, space_id, leave.person)) throw AppError::other(std::move(*refusal));
  });

  // The tick matches the marker with the row by this very text.
  const std::string at = now_iso(core);
  const auto marker = *leaving_marker_path(leave.data_dir, space_id);
  // Written before the row changes, so a stop between the two steps leaves a marker behind and not
  // a left row that no marker points to.
  write_leaving_marker(marker, LeavingMarker{at, leave.person});
  const MembershipRow previous = mark_left(core, leave, at);

  ThirdSync third;
  // From here the row says the person has left, so a failure is kept instead of thrown: it must
  // end in a finish, a pending leave or an undo.
  try {
    third.report = git_sync::run_logged_git_sync(core, leave.data_dir, leave.sync_dir, config, token);
  } catch (...) {
    third.error = error_text(std::current_exception());
  }
  RepositoryView view;
  // Read even when the sync above failed, because its push may have arrived before the error. If
  // the files then show the person as removed, the leave still counts.
  try {
    view.files = read_remote_member_files(leave.sync_dir.dir, config, token, git_sync::git_network(core.config().hosts));
  } catch (...) {
    view.error = error_text(std::current_exception());
  }

  LeaveResult result{space_id, leave.name, {}, false, false};
  // The changes went out but cannot be seen, so neither finishing nor undoing is justified. The
  // marker and the data stay, and confirmed is not set.
  if (!view.files && third.report && third.report->pushed) {
    result.warnings.push_back(fmt::format(
        "Your leave was sent, but Zelt could not confirm that {}'s repository has it ({}). Zelt checks again when it "
        "can reach the repository, then finishes the leave or puts you back in {}.",
        leave.name, view.error, leave.name));
    return result;
  }

  // Null both when the files could not be read and when they hold no entry for the person; neither
  // counts as a held leave.
  const sync::MemberFile* mine = view.files ? file_of(*view.files, leave.person) : nullptr;
  const bool held = mine && mine->status == "removed";
  // Two owners, A and B, leave at once: A's read shows both as removed, no active owner is left,
  // and A is put back. Were B still an active owner there, A's leave would go on to finish below.
  if (held && previous.role == "owner" && !another_active_owner(*view.files, leave.person)) {
    undo_leave(core, leave, role_after_undoing(*mine, previous.role), at, marker);
    throw AppError::other(fmt::format(
        "Another owner of {} left at the same moment, so you stay in it, as its owner. Make someone else an owner, "
        "then leave.",
        leave.name));
  }
  if (held) {
    // The leave is settled at this point, so the marker goes before the data; data that cannot be
    // removed only adds a warning.
    write_leaving_marker(marker, std::nullopt);
    for (const auto& run : runs) add_import_warnings(run, result.warnings);
    if (third.report) add_import_warnings(*third.report, result.warnings);
    remove_data_after_leave(core, leave.data_dir, leave.person, result);
    result.confirmed = true;
    return result;
  }

  const std::optional<sync::MemberFile> remote = mine ? std::optional<sync::MemberFile>(*mine) : std::nullopt;
  undo_leave(core, leave, role_after_undoing(remote, previous.role), at, marker);
  // A sync error comes first, then files that were read but lack the leave, and last the read
  // error. A sync that ran without pushing, followed by a failed read, therefore reports the read
  // error.
  const std::string reason =
      !third.report ? third.error : view.files ? std::string("the team's repository does not hold it") : view.error;
  throw AppError::other(fmt::format(
      "The leave did not reach {}, so you are still in it ({}). Try again when this computer can reach the team's "
      "repository.",
      leave.name, reason));
}

}  // namespace

LeaveResult leave_connected_space(Core& core, const LeaveContext& leave) {
  // A renewal takes the sync lock itself, so it comes first.
  const auto renewed = git_sync::get_fresh_token(core, leave.data_dir, leave.config.remote);
  // Taken before the checks and held until the function returns, so the syncs, the mark and the
  // outcome all happen under one lock.
  const auto lock = wait_for_leave_lock(core);

  const bool host_managed = db::with_database(core.database(), [&](db::Connection& conn) {
    return check_leave_allowed(conn, leave.sync_dir.space_id, leave.person, true);
  });
  refuse_when_marker_exists(leave);
  // Read again under the lock, because the copy in the leave context dates from before the wait
  // and the connection may have changed since.
  const auto config = git_sync::load_git_config(leave.sync_dir.dir);
  if (!config)
    throw AppError::other(fmt::format("This computer is no longer connected to {}'s repository.", leave.name));
  // The stored token for the remote just read wins; the renewed one, fetched for the earlier
  // remote, is only the fallback.
  auto token = git_sync::read_stored_token(core, leave.data_dir, config->remote);
  if (!token) token = renewed;

  std::vector<SyncRunReport> runs;
  runs.push_back(sync_first(core, leave, *config, token));
  // One more sync is tried when the first recommends a pull. If the second recommends it too, the
  // leave is refused instead of looping.
  if (runs.back().pull_recommended) {
    runs.push_back(sync_first(core, leave, *config, token));
    if (runs.back().pull_recommended)
      throw AppError::other(
          fmt::format("Nothing changed: {} changed again while Zelt synced it. Leave again in a moment.", leave.name));
  }
  // Only the last run counts: if the first pushed and the second did not, the leave is refused.
  if (!runs.back().pushed)
    throw AppError::other(fmt::format("Nothing changed: this computer's latest changes to {} did not reach the team. "
                                      "Leave once they have (the sync card says when).",
                                      leave.name));

  if (host_managed) return leave_host_managed(core, leave, *config, runs);
  return leave_through_repository(core, leave, *config, token, runs);
}

}  // namespace zelt::team
