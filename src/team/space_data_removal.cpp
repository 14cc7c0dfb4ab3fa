/*
 * Removes a left space's data once a chain of refusals has been passed. The marker is judged first
 * under the sync lock, then one database call makes the checks and deletes the rows, and the
 * files, the repository connection and the sync state follow. A refusal throws out of the database
 * call, so none of those later steps run.
 */
#include "team/space_data_removal.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "git_sync/sync_dirs.h"
#include "sync/space/sync_lock.h"
#include "team/contained_removal.h"
#include "team/leaving_marker.h"
#include "team/member_rows.h"
#include "team/space_repository_forget.h"
#include "team/space_rows_removal.h"

namespace zelt::team {

namespace {

// Whatever AppError the wait ends with, the person gets this one sentence.
std::optional<sync::SyncLockGuard> wait_for_lock(Core& core) {
  try {
    return sync::wait_for_sync_lock(core);
  } catch (const AppError&) {
    throw AppError::other("A sync is running. Try again in a moment.");
  }
}

// Another account's leave as an event, built from the marker. None when the marker is gone or
// names nobody, as there would be no one to report.
std::optional<MembershipEvent> others_leave(const std::filesystem::path& data_dir, std::string_view space_id) {
  const auto path = leaving_marker_path(data_dir, space_id);
  const auto marker = path ? read_leaving_marker(*path) : std::nullopt;
  if (!marker || !marker->person) return std::nullopt;
  return MembershipEvent{std::string(space_id), *marker->person, marker->at, true};
}

}  // namespace

std::optional<MembershipEvent> remove_space_data(Core& core, const std::filesystem::path& data_dir,
                                                 std::string_view space_id, std::string_view own_id) {
  const auto lock = wait_for_lock(core);
  const auto state = leave_marker_state(data_dir, space_id, own_id, core.clock().now());
  std::optional<MembershipEvent> event;
  // Read now because the marker lies in the space's sync folder, which is cleared further down.
  if (state == LeaveMarkerState::SettledByOther) event = others_leave(data_dir, space_id);

  const auto removal = db::with_database(core.database(), [&](db::Connection& conn) {
    const auto name = team_space_name(conn, space_id);
    // The state is known before the database call, but the sentence needs the space's name, so the
    // refusal waits until here. It precedes the membership checks and so applies whatever the
    // person's row says.
    if (state == LeaveMarkerState::Unsettled)
      throw AppError::other(fmt::format("A leave of {} is not settled yet: Zelt checks with the team's repository "
                                        "when it can reach it. Try again later.",
                                        name));
    const auto membership = load_space_membership(conn, space_id, own_id);
    if (!membership) throw AppError::other(fmt::format("You were never in {} on this computer.", name));
    // Only a row marked removed lets the data go; having no row at all was refused just above.
    if (membership->status != "removed")
      throw AppError::other(fmt::format("You are still in {}: leave it first, in its members.", name));
    if (other_account_in_space(conn, space_id, own_id))
      throw AppError::other(fmt::format("Another account on this computer is still in {}, so its data stays.", name));
    return remove_space_rows(core, conn, data_dir, space_id, own_id);
  });

  // The paths were collected while the rows were being removed. Files go last, so a database error
  // leaves them all in place.
  remove_paths(data_dir, removal.paths);
  forget_space_repository(core, data_dir, git_sync::build_space_sync_dir(data_dir, space_id, true));
  forget_space_sync_state(core, space_id);
  return event;
}

}  // namespace zelt::team
