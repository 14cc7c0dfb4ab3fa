/*
 * Decides what became of a leave from three records: the local marker, the person's member row and
 * their member file in the repository. prepare_pending_leave gathers the folder, configuration and
 * token, and settle_pending_leave works from that snapshot. The helpers turn database and fetch
 * errors into RetryLaterSignal, which settle_pending_leave catches and reports as RetryLater.
 * Every other outcome removes the marker, so the leave is not listed again.
 */
#include "team/tick/leave_settlement.h"

#include <exception>
#include <vector>

#include "core/core.h"
#include "core/db/slot.h"
#include "git_sync/github_renewal.h"
#include "git_sync/remote/git_network.h"
#include "git_sync/remotes.h"
#include "team/leaving_marker.h"
#include "team/left_space_data.h"
#include "team/member_rows.h"
#include "team/remote_member_files.h"

namespace zelt::team {

namespace {

namespace fs = std::filesystem;

// A settling that cannot go on for now: the marker and the row stay.
struct RetryLaterSignal {};

bool is_https_remote(std::string_view remote) { return git_sync::https_host(remote).has_value(); }

// The person's member row while it still records the leave made at `at`.
std::optional<MembershipRow> load_pending_leave_row(Core& core, std::string_view space_id, std::string_view person,
                                                    std::string_view at) {
  std::optional<MembershipRow> row;
  try {
    row = db::with_database(core.database(),
                            [&](db::Connection& conn) { return load_space_membership(conn, space_id, person); });
  } catch (const std::exception&) {
    throw RetryLaterSignal{};
  }
  // The row's left_at must equal the marker's time exactly, as text. A row that records a
  // different leave therefore does not match, and its older marker is stale.
  if (!row || row->status != "removed" || !row->left_at || *row->left_at != at) return std::nullopt;
  return row;
}

// The repository's member file of the person; none without one or without a
// configuration to fetch by.
std::optional<sync::MemberFile> remote_member_file(Core& core, const PendingLeave& leave, std::string_view person) {
  // None leads settle_pending_leave to undo the leave, just as a file that does not say "removed"
  // does.
  if (!leave.config || !leave.sync_dir) return std::nullopt;
  // Another web address is not fetched at all: not even anonymously.
  if (git_sync::is_web_remote(leave.config->remote) && !is_https_remote(leave.config->remote))
    throw RetryLaterSignal{};
  std::vector<sync::MemberFile> files;
  // A failed fetch must not pass for a missing member file, which would make the person a member
  // again, so it is signalled instead.
  try {
    files = read_remote_member_files(leave.sync_dir->dir, *leave.config, leave.token,
                                     git_sync::git_network(core.config().hosts));
  } catch (const std::exception&) {
    throw RetryLaterSignal{};
  }
  for (auto& file : files)
    if (file.user_id == person) return std::move(file);
  return std::nullopt;
}

void remove_marker(const fs::path& marker) { write_leaving_marker(marker, std::nullopt); }

}  // namespace

// An active file with the role "owner" gives "owner" even if the person was a "member" before. A
// file with any other role, or one that is not active, gives previous_role.
std::string role_after_undoing(const std::optional<sync::MemberFile>& remote, std::string_view previous_role) {
  if (remote && remote->status == "active" && (remote->role == "owner" || remote->role == "member"))
    return remote->role;
  return std::string(previous_role);
}

// A failure leaves the later fields empty: without a sync folder there is neither configuration
// nor token.
PendingLeave prepare_pending_leave(Core& core, const fs::path& data_dir, std::string_view space_id) {
  PendingLeave leave{std::string(space_id), std::nullopt, std::nullopt, std::nullopt};
  try {
    leave.sync_dir = git_sync::build_space_sync_dir(data_dir, space_id, true);
  } catch (const std::exception&) {
    return leave;
  }
  leave.config = git_sync::load_git_config(leave.sync_dir->dir);
  if (leave.config && is_https_remote(leave.config->remote)) {
    try {
      leave.token = git_sync::get_fresh_token(core, data_dir, leave.config->remote);
    } catch (const std::exception&) {
      // The fetch then goes ahead without a token; if that fails, the leave ends in RetryLater.
      leave.token.reset();
    }
  }
  return leave;
}

std::optional<SettledLeave> settle_pending_leave(Core& core, const fs::path& data_dir, const PendingLeave& leave,
                                                 std::string_view signed_in_id) {
  const auto marker_path = leaving_marker_path(data_dir, leave.space_id);
  if (!marker_path) return std::nullopt;
  SettledLeave settled;
  const auto marker = read_leaving_marker(*marker_path);
  // Without a readable marker there is no time to match against the row, so it is dropped and the
  // default outcome, Stale, is returned with an empty event.
  if (!marker) {
    remove_marker(*marker_path);
    return settled;
  }
  MembershipEvent& event = settled.event;
  event.space_id = leave.space_id;
  // A marker that names no person is taken as the signed-in person's.
  event.person = marker->person.value_or(std::string(signed_in_id));
  event.at = marker->at;
  try {
    // Checked before the fetch as well, so a leave the row no longer records costs no network
    // access.
    if (!load_pending_leave_row(core, leave.space_id, event.person, event.at)) {
      remove_marker(*marker_path);
      return settled;
    }
    const auto remote = remote_member_file(core, leave, event.person);
    // Checked again: the fetch took time, and the row may have moved on.
    const auto row = load_pending_leave_row(core, leave.space_id, event.person, event.at);
    if (!row) {
      remove_marker(*marker_path);
      return settled;
    }
    if (remote && remote->status == "removed") {
      remove_marker(*marker_path);
      // The leave has arrived whatever happens here, so a failed removal is logged and the outcome
      // stays Left.
      try {
        event.shared_computer = remove_left_space_data(core, data_dir, leave.space_id, event.person);
      } catch (const std::exception& e) {
        core.log().warn(kTeamLeaveLogTarget, "A settled leave's data did not all come off: {}", e.what());
        event.shared_computer = false;
      }
      settled.outcome = LeaveOutcome::Left;
      return settled;
    }
    try {
      db::with_database(core.database(), [&](db::Connection& conn) {
        reactivate_member(conn, core.clock().now(), leave.space_id, event.person, role_after_undoing(remote, row->role),
                          event.at);
      });
    } catch (const std::exception&) {
      throw RetryLaterSignal{};
    }
    // Removed only once the row is active again: had the write failed, the marker would be needed
    // for the next try.
    remove_marker(*marker_path);
    event.shared_computer = false;
    settled.outcome = LeaveOutcome::Back;
    return settled;
  } catch (const RetryLaterSignal&) {
    settled.outcome = LeaveOutcome::RetryLater;
    return settled;
  }
}

}  // namespace zelt::team
