/*
 * Writes kb_nodes rows with the connection's triggers switched off and brings the full-text index
 * kb_nodes_fts up to date in one go at the end. A hold starts only when the triggers found are
 * ones it can stand in for; otherwise write() is a plain upsert. During a hold, write() notes a
 * row's old values, an update hook watches the changes, and release() settles the index from both
 * or throws. Destroying a hold without release() turns the triggers back on but leaves the index
 * without the held changes.
 */
#include "sync/import/node_index_hold.h"

#include <sqlite3.h>

#include <cstring>
#include <regex>

#include <fmt/format.h>

#include "core/error.h"
#include "sync/merge/row_upsert.h"
#include "sync/tables/node_index_triggers.h"
#include "sync/tables/row_access.h"

namespace zelt::sync {

namespace {

constexpr std::string_view kNodes = "kb_nodes";

void on_row_changed(void* hold, int op, const char* database, const char* table, sqlite3_int64 rowid) {
  static_cast<NodeIndexHold*>(hold)->changed(op, database, table, rowid);
}

// A trigger that runs on deletions only: the hold never deletes a node.
bool runs_on_delete_only(const std::string& sql) {
  // A statement the pattern does not match, such as one with a space inside a quoted name, counts
  // as running on other changes too, which leads to no hold or a refusal.
  static const std::regex kDeleteTrigger(
      R"(^\s*CREATE\s+(TEMP\s+|TEMPORARY\s+)?TRIGGER\s+(IF\s+NOT\s+EXISTS\s+)?[\w"`\[\].]+\s+)"
      R"((BEFORE\s+|AFTER\s+)?DELETE\s+ON\s)",
      std::regex::icase);
  return std::regex_search(sql, kDeleteTrigger);
}

}  // namespace

NodeIndexHold::NodeIndexHold(db::Connection& conn, const SyncedTable& table) : conn_(conn), table_(table) {
  if (table.table == kNodes && table.upsert_on_key && !table.key_columns.empty()) start();
}

// Still holding here means release() was not reached, as after an exception. The hook must go
// because it carries a pointer to this object.
NodeIndexHold::~NodeIndexHold() {
  if (!holding_) return;
  sqlite3_update_hook(conn_.raw(), nullptr, nullptr);
  int ignored = 0;
  sqlite3_db_config(conn_.raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &ignored);
}

void NodeIndexHold::start() {
  columns_ = conn_.table_columns("kb_nodes_fts");
  if (columns_.empty()) return;
  // The stored SQL must equal these texts exactly, since release() does by hand what these three
  // triggers would have done.
  const std::string expected[] = {
      fmt::format("CREATE TRIGGER {}", node_index_insert_trigger(columns_)),
      fmt::format("CREATE TRIGGER {}", node_index_delete_trigger(columns_)),
      fmt::format("CREATE TRIGGER {}", node_index_update_trigger(columns_)),
  };
  int index_triggers = 0;
  bool other_node_trigger = false;
  conn_.for_each(
      "SELECT name, tbl_name, sql, 0 FROM sqlite_schema WHERE type = 'trigger' "
      "UNION ALL SELECT name, tbl_name, sql, 1 FROM sqlite_temp_schema WHERE type = 'trigger'",
      {}, [&](db::Statement& s) {
        const std::string name = s.text(0), on = s.text(1), sql = s.text(2);
        const bool temp = s.integer(3) != 0;
        // Switching triggers off affects every table of the connection, so the others that have
        // some are noted: true when one may run on inserts or updates, false when all run on
        // deletions only.
        if (on != kNodes) {
          auto& other_than_deletion = triggered_tables_[on];
          other_than_deletion = other_than_deletion || !runs_on_delete_only(sql);
          return;
        }
        if (!temp && std::find(std::begin(expected), std::end(expected), sql) != std::end(expected))
          ++index_triggers;
        else if (!runs_on_delete_only(sql))
          other_node_trigger = true;
      });
  if (index_triggers != 3 || other_node_trigger) return;
  std::string where;
  for (std::size_t i = 0; i < table_.key_columns.size(); ++i)
    where += fmt::format("{}{} = ?{}", i == 0 ? "" : " AND ", table_.key_columns[i], i + 1);
  old_values_sql_ = fmt::format("SELECT rowid, {} FROM kb_nodes WHERE {}", node_index_column_list(columns_), where);
  set_triggers(false);
  sqlite3_update_hook(conn_.raw(), &on_row_changed, this);
  holding_ = true;
}

void NodeIndexHold::set_triggers(bool on) {
  int now = 0;
  const int rc = sqlite3_db_config(conn_.raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, on ? 1 : 0, &now);
  if (rc != SQLITE_OK) conn_.fail(rc);
}

std::int64_t NodeIndexHold::write(const Json& row, std::span<const std::string> columns) {
  if (!holding_) return upsert_row(conn_, table_, row, columns);
  // The row's values as the index holds them, before the upsert changes them.
  auto key = row_values_for_columns(row, table_.key_columns);
  conn_.for_each(old_values_sql_, key, [&](db::Statement& s) {
    const std::int64_t rowid = s.integer(0);
    // The index still holds the values from before the first write: for a text going from a to b
    // to c, a must be taken out, not b. Rows inserted during the hold are in written_ through the
    // hook, so they get no old values.
    if (!written_.insert(rowid).second) return;
    std::vector<db::Value> old{db::Value(rowid)};
    for (int i = 1; i < s.column_count(); ++i) old.push_back(s.value(i));
    old_values_.push_back(std::move(old));
  });
  return upsert_row(conn_, table_, row, columns);
}

void NodeIndexHold::changed(int op, const char* database, const char* table, std::int64_t rowid) {
  if (std::strcmp(database, "main") != 0) return;
  if (table == kNodes) {
    if (op == SQLITE_DELETE) {
      if (refused_.empty()) refused_ = "a node deleted";
    } else if (op == SQLITE_INSERT) {
      // A new row: the index holds nothing of it yet.
      written_.insert(rowid);
    } else if (!written_.count(rowid)) {
      unnoted_change_ = true;  // its old values are unknown: the index is rebuilt
    }
    return;
  }
  // A trigger of this table would have run and did not. The reason is only kept here, because this
  // runs inside SQLite's callback; release() throws it.
  auto triggered = triggered_tables_.find(table);
  if (triggered == triggered_tables_.end() || !refused_.empty()) return;
  if (op == SQLITE_DELETE || triggered->second) refused_ = fmt::format("a row of {} changed", table);
}

void NodeIndexHold::release() {
  if (!holding_) return;
  sqlite3_update_hook(conn_.raw(), nullptr, nullptr);
  holding_ = false;
  // Triggers stay off while the index is written and come back on every way out, the throw
  // included; with holding_ already false, the destructor will not do it.
  struct TriggersBack {
    NodeIndexHold& hold;
    ~TriggersBack() {
      int ignored = 0;
      sqlite3_db_config(hold.conn_.raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &ignored);
    }
  } triggers_back{*this};
  if (!refused_.empty())
    throw AppError::other(fmt::format("The import wrote past the held full-text index: {}", refused_));
  if (unnoted_change_) {
    conn_.run("INSERT INTO kb_nodes_fts(kb_nodes_fts) VALUES('rebuild')");
    return;
  }
  const std::string list = node_index_column_list(columns_);
  std::string params;
  // Numbering starts at ?2 because ?1 is the rowid: two columns give ", ?2, ?3".
  for (std::size_t i = 0; i < columns_.size(); ++i) params += fmt::format(", ?{}", i + 2);
  const std::string remove_sql =
      fmt::format("INSERT INTO kb_nodes_fts(kb_nodes_fts, rowid, {}) VALUES('delete', ?1{})", list, params);
  // FTS5 works out which entries to remove from the values passed in, so these must be the old
  // ones, and they go before the new values are added.
  for (const auto& old : old_values_) conn_.run(remove_sql, old);
  if (written_.empty()) return;
  std::string rowids = "[";
  for (auto rowid : written_) rowids += fmt::format("{}{}", rowids.size() == 1 ? "" : ",", rowid);
  rowids += "]";
  // Reads the rows as they stand now, so a node written several times is indexed once, with its
  // last values.
  conn_.run(fmt::format("INSERT INTO kb_nodes_fts(rowid, {0}) SELECT rowid, {0} FROM kb_nodes "
                        "WHERE rowid IN (SELECT value FROM json_each(?1)) ORDER BY rowid",
                        list),
            {db::Value(rowids)});
}

}  // namespace zelt::sync
