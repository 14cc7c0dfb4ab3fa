/*
 * Builds triggers as SQL text and installs them, so that SQLite itself copies a row when it is
 * deleted, whichever code issues the DELETE. For each synced table marked keep_deleted, the
 * current columns are read and turned into a record id and a JSON expression inside the trigger
 * body. That column list is fixed once the trigger is made, which is why dropping and making have
 * to enclose any change of the tables.
 */
#include "seed/migrations/recently_deleted.h"

#include <fmt/format.h>

#include <algorithm>

#include "sync/tables/synced_tables.h"

namespace zelt::migrations {

namespace {

// A full group takes 80 arguments in json_object and 81 in json_set, whose extra one is the object
// built so far.
constexpr std::size_t kColumnsPerGroup = 40;

// Column names come from PRAGMA answers; quoting keeps any name a name.
std::string old_column(std::string_view column) { return "OLD." + db::quote_identifier(column); }

// Quotes are doubled, so it's becomes 'it''s' and cannot end the literal early.
std::string sql_literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

// SQLite's JSON functions raise an error on a BLOB, and an error inside the trigger would make the
// DELETE itself fail.
std::string column_value(std::string_view column) {
  const auto value = old_column(column);
  return fmt::format("CASE WHEN typeof({0}) = 'blob' THEN NULL ELSE {0} END", value);
}

// Joins the key values with '|': the values x and NULL give "x|". Without coalesce one NULL would
// make the whole id NULL. At least one key column is needed, or the trigger's VALUES list would
// have a gap.
std::string record_id_expression(std::span<const std::string_view> key_columns) {
  std::string out;
  for (auto column : key_columns) {
    if (!out.empty()) out += " || '|' || ";
    out += fmt::format("coalesce({}, '')", old_column(column));
  }
  return out;
}

}  // namespace

std::string deleted_row_json_expression(const std::vector<std::string>& columns) {
  std::string expression;
  // With 90 columns the groups are 0-39, 40-79 and 80-89, giving two json_set calls nested around
  // one json_object.
  for (std::size_t start = 0; start < columns.size(); start += kColumnsPerGroup) {
    const auto end = std::min(columns.size(), start + kColumnsPerGroup);
    std::string pairs;
    for (std::size_t i = start; i < end; ++i) {
      if (!pairs.empty()) pairs += ", ";
      // json_object takes a bare key, while json_set takes a path such as $."name".
      const auto key = start == 0 ? sql_literal(columns[i]) : sql_literal("$.\"" + columns[i] + "\"");
      pairs += fmt::format("{}, {}", key, column_value(columns[i]));
    }
    expression = start == 0 ? fmt::format("json_object({})", pairs) : fmt::format("json_set({}, {})", expression, pairs);
  }
  return expression.empty() ? "json_object()" : expression;
}

std::string keep_deleted_trigger_sql(std::string_view table, std::span<const std::string_view> key_columns,
                                     const std::vector<std::string>& columns) {
  const bool has_space = std::find(columns.begin(), columns.end(), "org_id") != columns.end();
  return fmt::format(
      "DROP TRIGGER IF EXISTS keep_deleted_{0};\n"
      "CREATE TRIGGER keep_deleted_{0} AFTER DELETE ON {0} BEGIN\n"
      "  INSERT INTO deleted_records (table_name, record_id, org_id, row_json) VALUES ('{0}', {1}, {2}, {3});\n"
      "END;",
      table, record_id_expression(key_columns), has_space ? "OLD.org_id" : "NULL",
      deleted_row_json_expression(columns));
}

void drop_recently_deleted_triggers(MigrationRun& run) {
  run.held("Recently deleted: the triggers were not dropped: {}", [](db::Connection& conn) {
    for (const auto& table : sync::synced_tables())
      if (table.keep_deleted) conn.exec_batch(fmt::format("DROP TRIGGER IF EXISTS keep_deleted_{};", table.table));
    conn.exec_batch("DROP TRIGGER IF EXISTS keep_case_chats;");
  });
}

void make_recently_deleted_triggers(MigrationRun& run) {
  run.held("Recently deleted: the triggers were not made: {}", [](db::Connection& conn) {
    conn.exec_batch("DROP TRIGGER IF EXISTS keep_case_chats;");
    const auto chat_columns = conn.table_columns("chat_sessions");
    // Without this column the trigger would be created but fail at each deletion of a case, since
    // SQLite does not check a trigger's body when making it. It runs BEFORE the delete because a
    // foreign key action may have cleared the chats' reference by the time an AFTER trigger runs.
    if (std::find(chat_columns.begin(), chat_columns.end(), "investigation_id") != chat_columns.end())
      conn.exec_batch(
          "CREATE TRIGGER keep_case_chats BEFORE DELETE ON investigations BEGIN\n"
          "  INSERT INTO deleted_case_chats (case_id, chat_id) SELECT OLD.id, id FROM chat_sessions "
          "WHERE investigation_id = OLD.id;\n"
          "END;");
    for (const auto& table : sync::synced_tables()) {
      if (!table.keep_deleted) continue;
      const auto columns = conn.table_columns(table.table);
      // No columns means there is no such table; creating a trigger on it would throw and leave
      // the remaining tables without theirs.
      if (columns.empty()) continue;
      conn.exec_batch(keep_deleted_trigger_sql(table.table, table.key_columns, columns));
    }
  });
}

}  // namespace zelt::migrations
