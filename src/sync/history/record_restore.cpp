/*
 * Brings a deleted record back from its latest kept copy, along with related records deleted at
 * about the same time. The request is checked first, the copies are gathered into a list with
 * parents before children, and RestoreRun writes them in that order inside one transaction. Entry
 * 0 is the chosen record: if it is not written, nothing is committed, while a companion that is
 * left out is only counted. A written entry also loses its tombstone and its kept copies, and gets
 * a restore mark if other computers may know of the deletion.
 */
#include "sync/history/record_restore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <utility>

#include "core/error.h"
#include "core/time.h"
#include "sync/export/export_finish.h"
#include "sync/tables/foreign_keys.h"
#include "sync/tables/json_members.h"
#include "sync/tables/record_key.h"
#include "sync/import/reference_repair.h"
#include "sync/import/restore_rules.h"
#include "sync/tables/row_access.h"
#include "sync/merge/row_upsert.h"
#include "sync/space/team_spaces.h"
#include "sync/tables/timestamps.h"

namespace zelt::sync {

namespace {

// How far a marked restore may lie ahead of this computer's clock: 24 * 3600 * 1000 milliseconds.
constexpr std::int64_t kOneDayMs = 86'400'000;
// Distance allowed on either side of the chosen record's deletion, 10 seconds for link tables and
// 120 for other records.
constexpr std::int64_t kLinkWindowMs = 10'000;
constexpr std::int64_t kRecordWindowMs = 120'000;

std::string restore_title(const DeletedRow& copy) {
  if (copy.table_name == "kb_documents") {
    if (auto name = nonblank_string_field(copy.row, "original_name")) return *name;
    if (auto name = nonblank_string_field(copy.row, "filename")) return *name;
  } else if (auto title = nonblank_string_field(copy.row, "title")) {
    return *title;
  }
  return "It";
}

bool text_member_in(const Json& row, const std::string& name, const std::set<std::string>& ids) {
  const Json* value = find_member(row, name);
  return value && value->is_string() && ids.count(value->get<std::string>());
}

// Appends the copies of the table whose member names one of the ids.
void append_copies_naming(std::vector<DeletedRow>& list, std::vector<DeletedRow> copies,
                          std::initializer_list<const char*> members, const std::set<std::string>& ids) {
  for (auto& copy : copies) {
    // A link can name two of the ids, one in each member. The break keeps it from being added
    // twice, and from being read again after it was moved away.
    for (const char* member : members) {
      if (text_member_in(copy.row, member, ids)) {
        list.push_back(std::move(copy));
        break;
      }
    }
  }
}

// The chosen record first, then what was deleted with it, parents before
// children.
std::vector<DeletedRow> build_restore_list(db::Connection& conn, DeletedRow main, std::int64_t reference_ms) {
  // Copied out because main is moved into the list next and its own texts can no longer be relied
  // on.
  const std::string table = main.table_name;
  const std::string id = main.record_id;
  std::vector<DeletedRow> list;
  list.push_back(std::move(main));
  std::set<std::string> ids;

  if (table == "investigations") {
    ids.insert(id);
    auto cases = related_deleted_copies(conn, "investigations", reference_ms);
    // Each pass takes the copies whose parent is already in ids, so generations come out in order.
    // With A chosen, B under A and C under B, the first pass adds B, the second adds C, and the
    // third finds nothing and ends the loop. A copy already in ids is skipped, so a circle of
    // parents cannot keep it running.
    while (true) {
      std::vector<std::size_t> round;
      for (std::size_t i = 0; i < cases.size(); ++i) {
        if (ids.count(cases[i].record_id)) continue;
        auto parent = nonblank_string_field(cases[i].row, "parent_id");
        if (parent && ids.count(*parent)) round.push_back(i);
      }
      if (round.empty()) break;
      for (auto i : round) {
        ids.insert(cases[i].record_id);
        list.push_back(cases[i]);
      }
    }
    // Runs after the loop, when ids holds the whole tree, so links of child cases are found too
    // and come after their cases in the list.
    append_copies_naming(list, related_deleted_copies(conn, "investigation_links", reference_ms),
                         {"investigation_id"}, ids);
    return list;
  }

  if (table == "kb_nodes") {
    ids.insert(id);
  } else {  // a manual: its knowledge
    for (auto& copy : related_deleted_copies(conn, "kb_nodes", reference_ms)) {
      const Json* document = find_member(copy.row, "document_id");
      if (!document || !document->is_string() || document->get<std::string>() != id) continue;
      // Only knowledge ids are collected, not the manual's own, because the links below name
      // knowledge at both ends.
      ids.insert(copy.record_id);
      list.push_back(std::move(copy));
    }
  }
  // One known end is enough to pick a link. Whether the row at its other end exists is left to the
  // writing step.
  append_copies_naming(list, related_deleted_copies(conn, "kb_links", reference_ms),
                       {"source_node_id", "target_node_id"}, ids);
  return list;
}

// The pending deletion as this computer recorded it. The carried flag says that it has left this
// computer, which decides whether undoing it needs a mark.
struct LocalTombstone {
  std::string deleted_at;
  bool carried = false;
};

std::optional<LocalTombstone> read_tombstone(db::Connection& conn, std::string_view table, std::string_view id) {
  std::optional<LocalTombstone> found;
  conn.for_each("SELECT deleted_at, carried FROM sync_tombstones WHERE table_name = ?1 AND record_id = ?2",
                {db::Value(table), db::Value(id)}, [&](db::Statement& st) {
                  // Carried only when exactly 1.
                  const bool carried = st.column_type(1) == SQLITE_INTEGER && st.integer(1) == 1;
                  if (!found) found = LocalTombstone{st.text(0), carried};
                });
  return found;
}

bool is_constraint_violation(const AppError& e) {
  // SQLite's extended codes hold the primary code in the low byte, so the mask covers each kind of
  // constraint: a foreign key failure is 787, and 787 & 0xff is 19, SQLITE_CONSTRAINT.
  return e.kind() == AppError::Kind::Database && (e.sqlite_code() & 0xff) == SQLITE_CONSTRAINT;
}

// One restore in its transaction.
class RestoreRun {
 public:
  RestoreRun(db::Connection& conn, const platform::Clock& clock, std::string_view space_id, std::string_view machine_id,
          const std::vector<DeletedRow>& list)
      : conn_(conn), clock_(clock), space_id_(space_id), machine_id_(machine_id), list_(list),
        now_(format_iso_millis(clock.now())) {}

  // Writes every entry it can; whether the chosen record came back.
  bool run(RestoreOutcome& outcome) {
    // The rows total includes the chosen record. A skipped entry, whose table is not synced or
    // whose record exists already, appears in neither total.
    bool main_written = false;
    for (std::size_t i = 0; i < list_.size(); ++i) {
      switch (write_entry(list_[i])) {
        case Written::Yes:
          ++outcome.rows;
          if (i == 0) main_written = true;
          break;
        case Written::LeftOut:
          ++outcome.left_out;
          break;
        case Written::Skipped:
          break;
      }
    }
    return main_written;
  }

 private:
  enum class Written { Yes, LeftOut, Skipped };

  // Asks about the plan, not the database, so an entry counts before it is written and even if it
  // is left out later.
  bool in_list(std::string_view table, const std::string& id) const {
    for (const auto& entry : list_)
      if (entry.table_name == table && entry.record_id == id) return true;
    return false;
  }

  // A reference whose row is gone is cut loose where the column allows it;
  // otherwise the row stays deleted. Knowledge never loses its manual.
  bool settle_foreign_keys(const SyncedTable& table, Json& row) {
    // The check looks in the database, so a parent from the same list counts only once it has been
    // written; this is why parents must come first. When a later key returns false, columns
    // already set to null do no harm, since the caller drops its copy of the row.
    for (const auto& key : list_foreign_keys(conn_, table.table)) {
      const Json* value = find_member(row, key.child_column);
      if (!value || value->is_null() || referenced_row_exists(conn_, key, *value)) continue;
      const bool keeps_row = table.table == "kb_nodes" && key.child_column == "document_id";
      if (keeps_row || !column_is_nullable(conn_, table.table, key.child_column)) return false;
      row[key.child_column] = nullptr;
    }
    return true;
  }

  void settle_soft_references(const SyncedTable& table, Json& row) {
    for (const auto& reference : table.soft_references) {
      std::string column(reference.column);
      auto target = nonblank_string_field(row, column);
      if (!target) continue;
      // Unlike a foreign key, a soft reference may point at an entry whose turn is still to come.
      // One with no target in the list or the database is set to null and never holds the row
      // back.
      if (in_list(reference.table, *target) || record_exists_now(conn_, reference.table, *target)) continue;
      row[column] = nullptr;
    }
  }

  // A parent handled earlier in this run, or present in the database, keeps its child. Otherwise
  // the case comes back without a parent. The id is noted for the children that follow in the
  // list.
  void settle_parent_case(Json& row, const std::string& id) {
    if (auto parent = nonblank_string_field(row, "parent_id");
        parent && !handled_cases_.count(*parent) && !record_exists_now(conn_, "investigations", *parent))
      row["parent_id"] = nullptr;
    handled_cases_.insert(id);
  }

  // References are settled first, then the time is chosen, then the row is written. The tombstone,
  // the mark and the kept copies are touched only after a successful write, so an entry that is
  // left out can still be restored another time.
  Written write_entry(const DeletedRow& entry) {
    const SyncedTable* table = find_synced_table(entry.table_name);
    if (!table || record_exists_now(conn_, entry.table_name, entry.record_id)) return Written::Skipped;
    Json row = entry.row;
    if (!settle_foreign_keys(*table, row)) return Written::LeftOut;
    settle_soft_references(*table, row);
    const bool is_case = table->table == "investigations";
    if (is_case) settle_parent_case(row, entry.record_id);

    // Read before it is deleted below, since both its time and its carried flag are needed.
    // Without a tombstone the copy's own time is used and the deletion is treated as known
    // elsewhere.
    const auto tombstone = read_tombstone(conn_, table->table, entry.record_id);
    const std::string deleted_at = tombstone ? tombstone->deleted_at : entry.deleted_at;
    const std::string restored_at = stamp_after(now_, {deleted_at});
    // A deletion that never left this computer is simply undone; one that did
    // (or came from elsewhere) needs a mark that beats it everywhere.
    const bool mark = !tombstone || tombstone->carried;
    // The restore time follows the deletion time, which may come from a computer whose clock runs
    // ahead. A deletion stamped two hours ahead passes; one stamped 25 hours ahead stops here. The
    // throw ends the whole run, even when the entry is only a companion. A deletion that needs no
    // mark is not checked.
    if (mark && millis_or_epoch(restored_at) > millis_or_epoch(now_) + kOneDayMs)
      throw AppError::other(
          "That was deleted at a time more than a day ahead of this computer's clock (one of the two computers' "
          "clocks is wrong), so it cannot come back until that time has passed.");
    // Moves the change time past the deletion. Tables whose timestamp column has another name, or
    // that have none, keep the copied values.
    if (table->timestamp_column == std::optional<std::string_view>("updated_at")) row["updated_at"] = restored_at;

    try {
      // Nothing written means the key is taken by another row already.
      if (upsert_row_json(conn_, *table, row) == 0) return Written::LeftOut;
    } catch (const AppError& e) {
      // A violated constraint costs only this entry and the run goes on. Any other error leaves
      // the run, and nothing is committed.
      if (is_constraint_violation(e)) return Written::LeftOut;
      throw;
    }
    const std::vector<db::Value> key = {db::Value(table->table), db::Value(entry.record_id)};
    conn_.run("DELETE FROM sync_tombstones WHERE table_name = ?1 AND record_id = ?2", key);
    if (mark)
      conn_.run(
          "INSERT OR REPLACE INTO sync_restores (table_name, record_id, restored_at, machine_id, space_id) VALUES "
          "(?1, ?2, ?3, ?4, ?5)",
          {db::Value(table->table), db::Value(entry.record_id), db::Value(restored_at), db::Value(machine_id_),
           db::Value(space_id_)});
    // Removes all copies of the record, not just the one used; otherwise an older copy would
    // become the latest and could be offered after a new deletion.
    conn_.run("DELETE FROM deleted_records WHERE table_name = ?1 AND record_id = ?2", key);
    if (is_case) rebind_case_chats(conn_, clock_, entry.record_id);
    return Written::Yes;
  }

  // The connection, clock, texts and list are borrowed and must outlive the run.
  db::Connection& conn_;
  const platform::Clock& clock_;
  std::string_view space_id_;
  std::string_view machine_id_;
  const std::vector<DeletedRow>& list_;
  // Taken once at construction, so all entries of a run are stamped from the same moment.
  const std::string now_;
  std::set<std::string> handled_cases_;
};

}  // namespace

bool has_space_restores(db::Connection& conn, std::string_view space_id) {
  // A failed read counts as having no restores.
  try {
    return conn.query_int("SELECT EXISTS(SELECT 1 FROM sync_restores WHERE space_id = ?1)", {db::Value(space_id)})
               .value_or(0) != 0;
  } catch (const AppError&) {
    return false;
  }
}

bool record_exists_now(db::Connection& conn, std::string_view table_name, std::string_view record_id) {
  const SyncedTable* table = find_synced_table(table_name);
  if (!table) return false;
  // The id text is turned back into the table's key columns. An id that does not fit them reads as
  // a record that does not exist, as does an unknown table.
  auto key = key_row_of_record_id(*table, record_id);
  return key && read_row_json(conn, *table, *key).has_value();
}

// The window follows the table's name: 12 seconds from the reference is too far for "kb_links" but
// near enough for "kb_nodes". Earlier and later deletions count alike, and the limit itself is
// included. There is no space condition, so callers must still match the copies by id.
std::vector<DeletedRow> related_deleted_copies(db::Connection& conn, std::string_view table,
                                               std::int64_t reference_ms) {
  const std::int64_t window = table.ends_with("links") ? kLinkWindowMs : kRecordWindowMs;
  auto copies = query_latest_deleted_rows(conn, std::string(kLatestDeletedCopies) + " AND d.table_name = ?1",
                                          {db::Value(table)});
  std::vector<DeletedRow> near;
  for (auto& copy : copies)
    if (std::llabs(millis_or_epoch(copy.deleted_at) - reference_ms) <= window) near.push_back(std::move(copy));
  return near;
}

std::int64_t upsert_row_json(db::Connection& conn, const SyncedTable& table, const Json& row) {
  return upsert_row(conn, table, row, present_columns(row, conn.table_columns(table.table)));
}

RestoreOutcome restore_deleted_record(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                                      std::string_view table, std::string_view record_id,
                                      std::string_view machine_id) {
  // Links cannot be asked for by themselves; they come back only as companions of a case, a manual
  // or knowledge.
  if (table != "investigations" && table != "kb_documents" && table != "kb_nodes")
    throw AppError::other("That cannot be brought back.");
  const bool personal = !is_team_space(conn, space_id);
  // The shared space condition uses ?1 and ?2, so the table and id take ?3 and ?4, and the values
  // must stay in this order. A record of another space gives no copy and ends in the same error as
  // one no longer kept.
  auto copies = query_latest_deleted_rows(
      conn,
      std::string(kLatestDeletedCopies) + " AND d.table_name = ?3 AND d.record_id = ?4 AND " +
          std::string(kDeletedInSpace),
      {db::Value(space_id), db::Value(personal), db::Value(table), db::Value(record_id)});
  if (copies.empty()) throw AppError::other("That is no longer kept: deleted things are kept for 60 days.");
  if (record_exists_now(conn, table, record_id)) throw AppError::other("It is back already.");

  RestoreOutcome outcome;
  outcome.title = restore_title(copies.front());
  // Title and time are taken before the copy is moved into the list. All windows are measured from
  // this one deletion, not from one companion to the next.
  const std::int64_t reference_ms = millis_or_epoch(copies.front().deleted_at);
  const auto list = build_restore_list(conn, std::move(copies.front()), reference_ms);

  db::Transaction transaction(conn);
  RestoreRun restore(conn, clock, space_id, machine_id, list);
  // Throwing before the commit also gives up companions that were already written.
  if (!restore.run(outcome)) throw AppError::other("That cannot come back now: what it belongs to is gone.");
  transaction.commit();
  return outcome;
}

}  // namespace zelt::sync
