/*
 * Writes a record of a sync conflict, holding both rows in full together with the side that was
 * kept. The local row goes into local_json and the incoming one into remote_json whichever side
 * won, so `kept` is needed to tell which of them lost.
 */
#include "sync/merge/sync_conflicts.h"

#include "core/ids.h"
#include "core/time.h"

namespace zelt::sync {

std::string_view kept_side_text(KeptSide side) { return side == KeptSide::Local ? "local" : "remote"; }

void record_conflict(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                     const SyncedTable& table, std::string_view record_id, KeptSide kept, const Json& local_row,
                     const Json& incoming_row, std::string_view remote_machine,
                     const std::optional<std::vector<std::string>>& fields) {
  // Stays an empty value when no field list is given; an empty list is different and is stored as
  // "[]".
  db::Value fields_json;
  if (fields) fields_json = db::Value(dump_compact(Json(*fields)));
  conn.run(
      "INSERT INTO sync_conflicts (id, table_name, record_id, kept, local_json, remote_json, remote_machine, "
      "created_at, space_id, fields_json) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
      {db::Value(new_uuid()), db::Value(table.table), db::Value(record_id), db::Value(kept_side_text(kept)),
       db::Value(dump_compact(sort_keys(local_row))), db::Value(dump_compact(sort_keys(incoming_row))),
       db::Value(remote_machine), db::Value(format_iso_millis(clock.now())), db::Value(space_id), fields_json});
}

}  // namespace zelt::sync
