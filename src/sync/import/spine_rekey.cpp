#include "sync/import/spine_rekey.h"

#include <fmt/format.h>

#include "sync/import/import_bookkeeping.h"
#include "sync/import/record_checks.h"
#include "sync/import/record_twins.h"
#include "sync/tables/row_access.h"
#include "sync/import/row_placement.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

struct SlotReference {
  std::string_view table;
  std::string_view column;
};

// The references that follow a spine slot when its id changes, in this order.
constexpr SlotReference kSlotReferences[] = {{"kb_nodes", "spine_slot_id"}, {"spine_slots", "parent_id"}};

void move_slot_references(db::Connection& conn, const std::string& to, const std::string& from) {
  for (const auto& ref : kSlotReferences)
    conn.run(fmt::format("UPDATE {} SET {} = ?1 WHERE {} = ?2", ref.table, ref.column, ref.column),
             {db::Value(to), db::Value(from)});
}

// Whether the record pass will pass the record over for reasons that do not
// depend on its twin. Replacing the twin for such a record would lose the slot.
bool held_back_here(db::Connection& conn, const SyncedTable& table, const Record& record, const SpaceScope& scope) {
  if (local_deletion(conn, table, record, scope.space_id) == DeletionStanding::Stands) return true;
  return !scope.team_space && was_moved_out(conn, table.table, record.id, scope.space_id);
}

}  // namespace

void rekey_spine_slots(db::Connection& conn, const SyncTree& tree, const std::vector<std::string>& files,
                       const SyncedTable& table, SpaceScope& scope, const std::set<std::string>& local_columns,
                       ImportReport& report) {
  for (const auto& path : files) {
    if (!is_record_file_name(path)) continue;
    auto checked = check_record_file(path, read_text_under(tree, path), table);
    if (!checked.record) continue;  // reported by the record pass
    const Record& record = *checked.record;
    if (!row_belongs_here(scope, conn, table, record.row, local_columns)) continue;
    if (read_row_json(conn, table, record.row)) continue;
    auto twin = find_row_by_natural_key(conn, table, record.row);
    if (!twin || *twin == record.id) continue;

    if (record.id < *twin) {
      if (held_back_here(conn, table, record, scope)) continue;
      move_slot_references(conn, record.id, *twin);
      conn.run("DELETE FROM spine_slots WHERE id = ?1", {db::Value(*twin)});
      conn.run("DELETE FROM sync_seen WHERE table_name = 'spine_slots' AND record_id = ?1", {db::Value(*twin)});
      report.matched_by_key[std::string(table.table)] += 1;
    } else {
      report.rekeyed_slots[record.id] = *twin;
      move_slot_references(conn, *twin, record.id);
    }
  }
}

void follow_rekeyed_slots(const SyncedTable& table, Json& row,
                          const std::unordered_map<std::string, std::string>& rekeyed_slots) {
  if (!row.is_object() || rekeyed_slots.empty()) return;
  for (const auto& ref : kSlotReferences) {
    if (ref.table != table.table) continue;
    auto it = row.find(std::string(ref.column));
    if (it == row.end() || !it->is_string()) continue;
    auto mapped = rekeyed_slots.find(it->get<std::string>());
    if (mapped != rekeyed_slots.end()) *it = mapped->second;
  }
}

}  // namespace zelt::sync
