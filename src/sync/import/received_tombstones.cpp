/*
 * Handles each tombstones/ file in two phases: a plan that only reads, then the writes that the
 * plan calls for. The plan tests the file in a fixed order (readable, known table, valid id, right
 * space, not restored, not edited locally), and the first test that fails settles the step. Only
 * the steps Stored and Applies reach store_tombstone; the others change at most the report.
 */
#include "sync/import/received_tombstones.h"

#include <fmt/format.h>

#include "sync/tree/record_files.h"
#include "sync/tables/record_key.h"
#include "sync/import/restore_rules.h"
#include "sync/tables/row_access.h"
#include "sync/tables/synced_tables.h"
#include "sync/tables/timestamps.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

// Whether the local row was edited after the deletion; a missing or unreadable
// stamp counts as the epoch.
bool edited_after(const SyncedTable& table, const Json& local_row, std::string_view deleted_at) {
  // Without a time column no edit can be shown, so the deletion wins for such tables.
  if (!table.timestamp_column) return false;
  auto stamp = record_stamp(table, local_row);
  // Strictly later: a row stamped 10:00 is deleted by a tombstone of 10:00, and one stamped 10:01
  // is kept.
  return (stamp ? millis_or_epoch(*stamp) : 0) > millis_or_epoch(deleted_at);
}

void delete_local_row(db::Connection& conn, const SyncedTable& table, const Json& key_row,
                      const Tombstone& tombstone) {
  execute_with_values(conn,
                      fmt::format("DELETE FROM {} WHERE {}", table.table, key_where_clause(table.key_columns)),
                      row_values_for_columns(key_row, table.key_columns));
  // "Recently deleted" names the computer the deletion came from.
  if (tombstone.machine) {
    // The newest entry for the record is the one this deletion just made. The NULL test keeps a
    // machine that is already named there.
    conn.run(
        "UPDATE deleted_records SET machine_id = ?1 WHERE id = (SELECT max(id) FROM deleted_records "
        "WHERE table_name = ?2 AND record_id = ?3) AND machine_id IS NULL",
        {db::Value(*tombstone.machine), db::Value(table.table), db::Value(tombstone.id)});
  }
}

// Replaces the row the table's delete trigger wrote a moment before, if any.
void store_tombstone(db::Connection& conn, const SyncedTable& table, const Tombstone& tombstone,
                     std::string_view space_id) {
  conn.run(
      "INSERT OR REPLACE INTO sync_tombstones (table_name, record_id, deleted_at, machine_id, carried, space_id) "
      "VALUES (?1, ?2, ?3, ?4, 1, ?5)",
      {db::Value(table.table), db::Value(tombstone.id), db::Value(tombstone.deleted_at),
       db::Value(tombstone.machine), db::Value(space_id)});
  // The record no longer counts as seen once its deletion is stored.
  conn.run("DELETE FROM sync_seen WHERE table_name = ?1 AND record_id = ?2",
           {db::Value(table.table), db::Value(tombstone.id)});
}

}  // namespace

TombstonePlan plan_received_tombstone(db::Connection& conn, const platform::Clock& clock, const SyncTree& tree,
                                      const SpaceScope& scope, const std::string& path) {
  TombstonePlan plan;
  if (!path.ends_with(".json")) return plan;
  const auto bytes = read_text_under(tree, path);
  // Set ahead of the checks so that each early return up to the id check reports a warning; every
  // later return sets its own step.
  plan.step = TombstoneStep::Warned;
  try {
    plan.tombstone = parse_tombstone_json(bytes);
  } catch (const std::exception& e) {
    plan.warning = fmt::format("Unreadable tombstone {}: {}", path, e.what());
    return plan;
  }
  const Tombstone& tombstone = plan.tombstone;
  plan.table = find_synced_table(tombstone.table);
  if (!plan.table) {
    plan.warning = fmt::format("Tombstone {} names an unknown table", path);
    return plan;
  }
  const SyncedTable& table = *plan.table;
  auto key = key_row_of_record_id(table, tombstone.id);
  if (!key) {
    plan.warning = fmt::format("Tombstone {} has a malformed id", path);
    return plan;
  }
  plan.key_row = std::move(*key);
  // Chats travel only with the personal space; a repository writes only into its own space.
  if ((scope.team_space && table.chat_table) ||
      check_row_scope(scope, conn, table, row_values_for_columns(plan.key_row, table.key_columns))) {
    plan.step = TombstoneStep::LeftOut;
    return plan;
  }
  // Asked before the local row is read, so a restored record's tombstone is not stored even when
  // no row exists here.
  if (restored_after_deletion(conn, clock, tree, table.table, tombstone.id, tombstone.deleted_at)) {
    plan.step = TombstoneStep::Restored;
    return plan;
  }
  plan.local = read_row_json(conn, table, plan.key_row);
  // The three outcomes exclude one another: no row to delete, a row edited too late to delete, or
  // a row to delete.
  if (!plan.local)
    plan.step = TombstoneStep::Stored;
  else if (edited_after(table, *plan.local, tombstone.deleted_at))
    plan.step = TombstoneStep::EditKept;
  else
    plan.step = TombstoneStep::Applies;
  return plan;
}

void apply_received_tombstones(db::Connection& conn, const platform::Clock& clock, const SyncTree& tree,
                               const SpaceScope& scope, ImportReport& report) {
  for (const auto& path : list_files_under(tree, "tombstones")) {
    auto plan = plan_received_tombstone(conn, clock, tree, scope, path);
    switch (plan.step) {
      // `continue` goes on to the next file and skips the store below, while `break` leaves the
      // switch and reaches it. A kept edit therefore leaves no tombstone behind.
      case TombstoneStep::Ignored:
      case TombstoneStep::Restored:
        continue;
      case TombstoneStep::Warned:
        report.warnings.push_back(std::move(plan.warning));
        continue;
      case TombstoneStep::LeftOut:
        ++report.left_out_of_space;
        continue;
      case TombstoneStep::EditKept:
        ++report.edits_kept_over_delete;
        continue;
      case TombstoneStep::Stored:
        ++report.tombstones_stored;
        break;
      case TombstoneStep::Applies:
        // Must come before store_tombstone: the DELETE fires the table's trigger, which writes a
        // tombstone of its own, and the store then replaces that with the received time and
        // machine.
        delete_local_row(conn, *plan.table, plan.key_row, plan.tombstone);
        ++report.tombstones_applied;
        break;
    }
    store_tombstone(conn, *plan.table, plan.tombstone, scope.space_id);
  }
}

}  // namespace zelt::sync
