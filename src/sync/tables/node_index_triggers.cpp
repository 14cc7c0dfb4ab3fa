/*
 * Builds the SQL text of the triggers that carry each change of kb_nodes into its full-text index.
 * Insert and delete each use one statement, and update joins both. Column names go in unquoted and
 * must not be an empty list, or the statements would not parse.
 */
#include "sync/tables/node_index_triggers.h"

#include <fmt/format.h>

namespace zelt::sync {

namespace {

// An empty row name gives bare columns; with "new", title and content become "new.title,
// new.content".
std::string indexed_column_list(std::span<const std::string> columns, std::string_view row) {
  std::string out;
  for (const auto& c : columns) {
    if (!out.empty()) out += ", ";
    if (!row.empty()) out += fmt::format("{}.", row);
    out += c;
  }
  return out;
}

std::string node_insert_terms(std::span<const std::string> columns) {
  return fmt::format("INSERT INTO kb_nodes_fts(rowid, {}) VALUES (new.rowid, {});", indexed_column_list(columns, ""),
                     indexed_column_list(columns, "new"));
}

// The FTS5 'delete' command takes the old values from the statement, since an external-content
// index keeps no copy of them. They must equal what was indexed, or stale terms stay behind.
std::string node_remove_terms(std::span<const std::string> columns) {
  return fmt::format("INSERT INTO kb_nodes_fts(kb_nodes_fts, rowid, {}) VALUES('delete', old.rowid, {});",
                     indexed_column_list(columns, ""), indexed_column_list(columns, "old"));
}

}  // namespace

std::string node_index_column_list(std::span<const std::string> columns) { return indexed_column_list(columns, ""); }

std::string node_index_insert_trigger(std::span<const std::string> columns) {
  return fmt::format("{} AFTER INSERT ON kb_nodes BEGIN\n  {}\nEND", kNodeIndexInsertTrigger,
                     node_insert_terms(columns));
}

std::string node_index_delete_trigger(std::span<const std::string> columns) {
  return fmt::format("{} AFTER DELETE ON kb_nodes BEGIN\n  {}\nEND", kNodeIndexDeleteTrigger,
                     node_remove_terms(columns));
}

// The old terms go before the new ones are added, as both statements use the node's rowid.
std::string node_index_update_trigger(std::span<const std::string> columns) {
  return fmt::format("{} AFTER UPDATE ON kb_nodes BEGIN\n  {}\n  {}\nEND", kNodeIndexUpdateTrigger,
                     node_remove_terms(columns), node_insert_terms(columns));
}

}  // namespace zelt::sync
