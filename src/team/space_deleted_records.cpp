#include "team/space_deleted_records.h"

#include <fmt/format.h>

#include <string>

#include "sync/tables/synced_tables.h"

namespace zelt::team {

namespace {

// A member of a copy's row_json that names a row of the space, whether the row
// is still there or was itself deleted with a copy of the space.
std::string names_space_row(std::string_view member, std::string_view parent_table) {
  const auto* parent = sync::find_synced_table(parent_table);
  return fmt::format(
      "json_extract(row_json, '$.{0}') IN (SELECT id FROM {1} WHERE {2}) "
      "OR json_extract(row_json, '$.{0}') IN (SELECT record_id FROM deleted_records WHERE table_name = '{1}' "
      "AND org_id = ?1)",
      member, parent_table, parent->space_filter());
}

}  // namespace

void purge_space_deleted_records(db::Connection& conn, std::string_view space_id) {
  const db::Value space(space_id);
  conn.run(fmt::format("DELETE FROM deleted_records WHERE org_id IS NULL AND ("
                       "(table_name = 'kb_links' AND ({} OR {})) "
                       "OR (table_name = 'investigation_links' AND ({})))",
                       names_space_row("source_node_id", "kb_nodes"), names_space_row("target_node_id", "kb_nodes"),
                       names_space_row("investigation_id", "investigations")),
           {space});
  conn.run(
      "DELETE FROM deleted_case_chats WHERE case_id IN (SELECT record_id FROM deleted_records WHERE table_name = "
      "'investigations' AND org_id = ?1)",
      {space});
  conn.run("DELETE FROM deleted_records WHERE org_id = ?1", {space});
  conn.run("DELETE FROM sync_restores WHERE space_id = ?1", {space});
}

}  // namespace zelt::team
