/*
 * Records the leave in the local member row, then clears the space's data, all under one sync
 * lock. The row change is committed and the database guard given back before the removal, which
 * must run without that guard. If marking the row throws, no data is removed.
 */
#include "team/leave/shared_folder_leave.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/db/slot.h"
#include "team/leave/leave_finish.h"
#include "team/member_rows.h"

namespace zelt::team {

LeaveResult leave_shared_folder_space(Core& core, const LeaveContext& leave) {
  const auto lock = wait_for_leave_lock(core);
  db::with_database(core.database(), [&](db::Connection& conn) {
    db::Transaction tx(conn);
    mark_member_left(conn, core.clock().now(), leave.sync_dir.space_id, leave.person, now_iso(core));
    tx.commit();
  });
  LeaveResult result{leave.sync_dir.space_id, leave.name, {}, false, false};
  // Added before the removal runs, so it stands ahead of a warning the removal appends.
  result.warnings.push_back(fmt::format(
      "{} synced through a shared folder, which Zelt no longer supports, so nothing could be sent first: anything "
      "changed here since the last sync stays only here. The others were not told.",
      leave.name));
  remove_data_after_leave(core, leave.data_dir, leave.person, result);
  return result;
}

}  // namespace zelt::team
