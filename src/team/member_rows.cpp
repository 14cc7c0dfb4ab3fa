/*
 * Reads and changes single space_members rows for a leave and its undoing. mark_member_left and
 * reactivate_member are counterparts: the role in the row returned by the first, and the left_at
 * given to it, are what the second needs to put the person back. Neither opens a transaction, so a
 * caller that wants the statements to stand or fall together must wrap them.
 */
#include "team/member_rows.h"

#include <vector>

#include "core/error.h"
#include "sync/export/export_finish.h"
#include "sync/space/member_stamp.h"
#include "sync/tables/table_columns.h"

namespace zelt::team {

std::optional<MembershipRow> load_space_membership(db::Connection& conn, std::string_view space_id,
                                                   std::string_view user_id) {
  std::optional<MembershipRow> out;
  conn.for_each("SELECT role, status, updated_at, left_at FROM space_members WHERE space_id = ?1 AND user_id = ?2",
                {db::Value(space_id), db::Value(user_id)}, [&](db::Statement& row) {
                  MembershipRow r{row.text(0), row.text(1), row.text(2), std::nullopt};
                  if (!row.is_null(3)) r.left_at = row.text(3);
                  out = std::move(r);
                });
  return out;
}

bool other_account_in_space(db::Connection& conn, std::string_view space_id, std::string_view own_id) {
  // The join with users keeps teammates who are known only through their member rows from counting
  // as accounts of this computer.
  return conn
             .query_int("SELECT EXISTS(SELECT 1 FROM space_members m JOIN users u ON u.id = m.user_id "
                        "WHERE m.space_id = ?1 AND m.user_id <> ?2 AND m.status = 'active')",
                        {db::Value(space_id), db::Value(own_id)})
             .value_or(0) != 0;
}

MembershipRow mark_member_left(db::Connection& conn, SystemTime now, std::string_view space_id,
                               std::string_view person_id, std::string_view left_at) {
  // Read before the update, since the caller is given the old role and status.
  auto before = load_space_membership(conn, space_id, person_id);
  if (!before) throw AppError::other("You are not a member of this team space.");
  // The stamp for merging is separate from left_at, which is the caller's own time of the leave
  // and is stored as given.
  const auto stamp = sync::next_member_stamp(conn, now, space_id, person_id);
  conn.run(
      "UPDATE space_members SET status = 'removed', left_at = ?1, updated_at = ?2 WHERE space_id = ?3 AND user_id = ?4",
      {db::Value(left_at), db::Value(stamp), db::Value(space_id), db::Value(person_id)});
  // The delete filters by this column, so it is skipped in a database that lacks it.
  if (sync::table_has_column(conn, "space_host_me", "user_id"))
    conn.run("DELETE FROM space_host_me WHERE space_id = ?1 AND user_id = ?2",
             {db::Value(space_id), db::Value(person_id)});
  return *before;
}

void reactivate_member(db::Connection& conn, SystemTime now, std::string_view space_id, std::string_view person_id,
                       std::string_view role, std::string_view at) {
  // If the clock was set back since the leave, its bare time would sort before `at` and the return
  // would look older than the leave. updated_at must also pass the row's last stamp, so it starts
  // from next_member_stamp.
  const std::vector<std::string> after{std::string(at)};
  const auto joined_at = sync::stamp_after(format_iso_millis(now), after);
  const auto updated_at = sync::stamp_after(sync::next_member_stamp(conn, now, space_id, person_id), after);
  conn.run(
      "UPDATE space_members SET status = 'active', role = ?1, left_at = NULL, joined_at = ?2, updated_at = ?3 "
      "WHERE space_id = ?4 AND user_id = ?5",
      {db::Value(role), db::Value(joined_at), db::Value(updated_at), db::Value(space_id), db::Value(person_id)});
}

}  // namespace zelt::team
