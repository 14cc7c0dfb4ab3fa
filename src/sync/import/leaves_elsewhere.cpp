/*
 * Keeps at most one row per space and person, whose answered_at stays null while the question is
 * open.
 */
#include "sync/import/leaves_elsewhere.h"

namespace zelt::sync {

void note_leave_elsewhere(db::Connection& conn, std::string_view space_id, std::string_view user_id,
                          const std::optional<std::string>& left_at, SystemTime now) {
  if (!left_at) {
    conn.run("DELETE FROM space_leaves_elsewhere WHERE space_id = ?1 AND user_id = ?2 AND answered_at IS NULL",
             {db::Value(space_id), db::Value(user_id)});
    return;
  }
  // A repeated import with the same left_at changes nothing, so an answered question stays
  // answered; a different left_at replaces it and clears answered_at, which opens the question
  // again.
  conn.run(
      "INSERT INTO space_leaves_elsewhere (space_id, user_id, left_at, noticed_at) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT(space_id, user_id) DO UPDATE SET left_at = excluded.left_at, noticed_at = excluded.noticed_at, "
      "answered_at = NULL WHERE space_leaves_elsewhere.left_at <> excluded.left_at",
      {db::Value(space_id), db::Value(user_id), db::Value(*left_at), db::Value(format_iso_millis(now))});
}

}  // namespace zelt::sync
