/*
 * Generates one trigger per table descriptor and runs it on the caller's connection, so a
 * transaction opened there covers them all.
 */
#include "seed/tombstone_triggers.h"

#include <fmt/format.h>

namespace zelt {

std::string tombstone_key_expression(const sync::SyncedTable& table) {
  std::string out;
  for (auto column : table.key_columns) {
    // Key columns a and b give "old.a || '|' || old.b"; a single key gets no separator.
    if (!out.empty()) out += " || '|' || ";
    out += "old.";
    out += column;
  }
  return out;
}

std::string tombstone_trigger_sql(const sync::SyncedTable& table) {
  return fmt::format(
      "CREATE TRIGGER IF NOT EXISTS sync_tomb_{0} AFTER DELETE ON {0} BEGIN\n"
      "  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('{0}', {1});\n"
      "END;",
      table.table, tombstone_key_expression(table));
}

void create_tombstone_triggers(db::Connection& conn) {
  for (const auto& table : sync::synced_tables()) conn.exec_batch(tombstone_trigger_sql(table));
}

}  // namespace zelt
