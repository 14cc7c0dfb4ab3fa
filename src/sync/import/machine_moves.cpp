/*
 * Picks the machine moves out of sync_moves that concern the context's space and hands them one by
 * one to the mover, adding up the rows it reports.
 */
#include "sync/import/machine_moves.h"

#include <vector>

#include "sync/tables/row_access.h"

namespace zelt::sync {

std::uint64_t apply_machine_moves(db::Connection& conn, const ImportContext& context, const MachineMover& mover) {
  const auto user = find_space_user(conn, context.space_id);
  const auto now = import_now_iso(context);
  // Read every move first: moving a machine writes sync_moves.
  std::vector<MachineMove> moves;
  // A move into a space where the user is not an active member is passed over, but its row stays
  // for a later import to find.
  conn.for_each(
      "SELECT s.record_id, s.to_space, s.moved_at FROM sync_moves s\n"
      "             WHERE s.table_name = ?1 AND s.from_space = ?2\n"
      "               AND EXISTS (SELECT 1 FROM space_members m WHERE m.space_id = s.to_space AND m.user_id = ?3 "
      "AND m.status = 'active')",
      {db::Value("machine"), db::Value(context.space_id), db::Value(user)}, [&](db::Statement& st) {
        moves.push_back({context.space_id, st.text(1), st.text(0), st.text(2), context.machine_id, now});
      });
  // One set serves the whole run, so what the mover enters for one machine is there for the next.
  std::set<std::string> moved_keys;
  std::uint64_t moved = 0;
  for (const auto& move : moves) moved += mover(conn, move, moved_keys);
  return moved;
}

}  // namespace zelt::sync
