#include "sync/purge/space_purge.h"

#include <fmt/format.h>

#include <ranges>
#include <vector>

#include "sync/import/deletion_marks.h"
#include "sync/space/team_spaces.h"
#include "sync/tables/synced_tables.h"
#include "sync/purge/kept_cases.h"
#include "sync/purge/space_tombstones.h"
#include "sync/purge/workspace_emptying.h"

namespace zelt::sync {

namespace {

enum class Scope { Knowledge, CaseChat };

// The tables of one scope from the last descriptor to the first: dependants
// before their parents, while the parents' rows still let the filters find them.
std::vector<const sync::SyncedTable*> tables_to_delete(Scope scope) {
  std::vector<const sync::SyncedTable*> out;
  for (const auto& table : std::views::reverse(sync::synced_tables())) {
    const bool in_scope =
        scope == Scope::Knowledge ? table.knowledge_filter.has_value() : table.case_chat_filter.has_value();
    if (in_scope) out.push_back(&table);
  }
  return out;
}

}  // namespace

PurgeCounts purge_space_knowledge_rows(db::Connection& conn, std::string_view space_id) {
  const auto tables = tables_to_delete(Scope::Knowledge);
  PurgeCounts counts;
  db::Transaction tx(conn);
  const auto marks = sync::snapshot_tombstones(conn);
  for (const auto* table : tables)
    counts.insert_or_assign(std::string(table->table),
                            conn.run(fmt::format("DELETE FROM {} WHERE {}", table->table, *table->knowledge_filter),
                                     {db::Value(space_id)}));
  sync::restore_tombstones(conn, marks);
  for (const auto* table : tables) clear_table_sync_marks(conn, space_id, table->table);
  tx.commit();
  return counts;
}

PurgeCounts purge_space_rows(db::Connection& conn, std::string_view space_id, const std::filesystem::path& data_dir,
                             const std::optional<std::filesystem::path>& record_folder) {
  // Stays committed whatever happens below: a second run finds nothing of it left.
  auto counts = purge_space_knowledge_rows(conn, space_id);
  const auto tables = tables_to_delete(Scope::CaseChat);
  {
    db::Transaction tx(conn);
    const auto marks = sync::snapshot_tombstones(conn);
    conn.exec_batch("CREATE TEMP TABLE IF NOT EXISTS kept_cases (id TEXT PRIMARY KEY); DELETE FROM temp.kept_cases;");
    if (record_folder) keep_cases_with_record_files(conn, space_id, *record_folder);
    // A case link's tombstone without a space id is the space's through its
    // case; once the case row is gone below, only a seen case could still
    // claim it, so the links of cases never synced are cleared while they can.
    delete_space_tombstones(conn, space_id, "investigation_links");
    for (const auto* table : tables) {
      // Only the case row of a kept case stays; its links go with the others.
      const std::string_view kept =
          table->table == "investigations" ? " AND id NOT IN (SELECT id FROM temp.kept_cases)" : "";
      counts.insert_or_assign(
          std::string(table->table),
          conn.run(fmt::format("DELETE FROM {} WHERE ({}){}", table->table, *table->case_chat_filter, kept),
                   {db::Value(space_id)}));
    }
    sync::restore_tombstones(conn, marks);
    for (const auto* table : tables) clear_table_sync_marks(conn, space_id, table->table);
    conn.run("DELETE FROM sync_seen WHERE table_name = ?1", {db::Value(sync::workspace_seen_key(conn, space_id))});
    conn.run(
        "DELETE FROM sync_conflicts WHERE (space_id = ?1 OR (space_id IS NULL AND NOT EXISTS (SELECT 1 FROM "
        "organizations o_ WHERE o_.id = ?1 AND o_.kind = 'team')))",
        {db::Value(space_id)});
    conn.run("DELETE FROM temp.kept_cases");
    tx.commit();
  }
  counts.insert_or_assign("workspace", empty_workspace_folder(data_dir, space_id));
  return counts;
}

}  // namespace zelt::sync
