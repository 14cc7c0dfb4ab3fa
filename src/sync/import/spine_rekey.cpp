/*
 * Brings spine slots that exist under two ids to a single id. The decision for one file is kept
 * apart from its execution, so the same rules serve both the listing that writes nothing and the
 * run that changes the database file by file. When the local twin stays, the run also leaves a map
 * of ids in the report, which is applied to incoming rows so that they do not bring the losing id
 * back.
 */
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

// The new id comes first, the old one second. The new id may not have a row yet when this runs.
void move_slot_references(db::Connection& conn, const std::string& to, const std::string& from) {
  for (const auto& ref : kSlotReferences)
    conn.run(fmt::format("UPDATE {} SET {} = ?1 WHERE {} = ?2", ref.table, ref.column, ref.column),
             {db::Value(to), db::Value(from)});
}

// Whether the record pass will pass the record over for reasons that do not
// depend on its twin. Replacing the twin for such a record would lose the slot.
bool held_back_here(db::Connection& conn, const SyncedTable& table, const Record& record, const SpaceScope& scope) {
  if (local_deletion(conn, table, record, scope.space_id) == DeletionStanding::Stands) return true;
  // A past move holds a record back only in the personal space; in a team space it does not count
  // here.
  return !scope.team_space && was_moved_out(conn, table.table, record.id, scope.space_id);
}

}  // namespace

namespace {

// Gives a change only for a valid record that belongs here, has no local row under its own id and
// has a twin under another. Whatever fails a test gives none and is left to the record pass.
std::optional<SlotRekey> plan_spine_rekey(db::Connection& conn, const SyncTree& tree, const std::string& path,
                                          const SyncedTable& table, SpaceScope& scope,
                                          const std::set<std::string>& local_columns) {
  if (!is_record_file_name(path)) return std::nullopt;
  auto checked = check_record_file(path, read_text_under(tree, path), table);
  if (!checked.record) return std::nullopt;  // reported by the record pass
  const Record& record = *checked.record;
  if (!row_belongs_here(scope, conn, table, record.row, local_columns)) return std::nullopt;
  // A local row with this id already means there is no second id to settle.
  if (read_row_json(conn, table, record.row)) return std::nullopt;
  auto twin = find_row_by_natural_key(conn, table, record.row);
  if (!twin || *twin == record.id) return std::nullopt;
  // std::string compares byte by byte, so both computers reach the same answer: incoming "a1"
  // beats local "b7", and where "b7" arrives and "a1" is local, the twin "a1" stays.
  const bool incoming_wins = record.id < *twin;
  // Asked only when the incoming id wins, as only then is the twin deleted.
  if (incoming_wins && held_back_here(conn, table, record, scope)) return std::nullopt;
  return SlotRekey{record.id, *twin, incoming_wins};
}

}  // namespace

std::vector<SlotRekey> plan_spine_rekeys(db::Connection& conn, const SyncTree& tree,
                                         const std::vector<std::string>& files, const SyncedTable& table,
                                         SpaceScope& scope, const std::set<std::string>& local_columns) {
  std::vector<SlotRekey> rekeys;
  for (const auto& path : files)
    if (auto rekey = plan_spine_rekey(conn, tree, path, table, scope, local_columns)) rekeys.push_back(*rekey);
  return rekeys;
}

void rekey_spine_slots(db::Connection& conn, const SyncTree& tree, const std::vector<std::string>& files,
                       const SyncedTable& table, SpaceScope& scope, const std::set<std::string>& local_columns,
                       ImportReport& report) {
  // Each change is made before the next file is looked at, as its twin may be another's.
  for (const auto& path : files) {
    auto rekey = plan_spine_rekey(conn, tree, path, table, scope, local_columns);
    if (!rekey) continue;
    if (rekey->incoming_wins) {
      // References leave the twin before it is deleted, so the deletion finds none of them still
      // naming it. Until the record pass inserts the incoming slot, they name a row that does not
      // exist.
      move_slot_references(conn, rekey->incoming_id, rekey->twin_id);
      conn.run("DELETE FROM spine_slots WHERE id = ?1", {db::Value(rekey->twin_id)});
      conn.run("DELETE FROM sync_seen WHERE table_name = 'spine_slots' AND record_id = ?1",
               {db::Value(rekey->twin_id)});
      report.matched_by_key[std::string(table.table)] += 1;
    } else {
      // Local references are moved below, but rows still to be imported may carry the incoming id;
      // this entry lets them be rewritten.
      report.rekeyed_slots[rekey->incoming_id] = rekey->twin_id;
      move_slot_references(conn, rekey->twin_id, rekey->incoming_id);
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
    // With "b7" mapped to "a1", a kb_nodes row whose spine_slot_id is "b7" gets "a1"; an id that
    // is not in the map stays. The look-up is made once and does not follow chains.
    auto mapped = rekeyed_slots.find(it->get<std::string>());
    if (mapped != rekeyed_slots.end()) *it = mapped->second;
  }
}

}  // namespace zelt::sync
