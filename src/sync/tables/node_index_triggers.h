#pragma once
// The three triggers that keep `kb_nodes_fts` (the full-text index over the
// knowledge nodes, an FTS5 external-content table) equal to `kb_nodes`: the
// set-up makes them from this text and the import, which writes many nodes at
// once, checks a database's triggers against it before it holds them.
#include <span>
#include <string>

namespace zelt::sync {

inline constexpr const char* kNodeIndexInsertTrigger = "kb_nodes_fts_insert";
inline constexpr const char* kNodeIndexDeleteTrigger = "kb_nodes_fts_delete";
inline constexpr const char* kNodeIndexUpdateTrigger = "kb_nodes_fts_update";

// "title, content[, aliases]": the index's columns as its statements list them.
std::string node_index_column_list(std::span<const std::string> columns);

// Each trigger's text after "CREATE TRIGGER ", for the index over `columns`
// (title, content and, where the nodes have it, aliases).
std::string node_index_insert_trigger(std::span<const std::string> columns);
std::string node_index_delete_trigger(std::span<const std::string> columns);
std::string node_index_update_trigger(std::span<const std::string> columns);

}  // namespace zelt::sync
