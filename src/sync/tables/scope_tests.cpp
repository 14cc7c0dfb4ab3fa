/*
 * Tests whether a row belongs to a space by running the table's row_filter in SQL, with the space
 * id as ?1. One test works on values not yet stored, the other on a stored row found by its key.
 * list_other_spaces gathers the spaces to compare with, and check_row_scope then tries a stored
 * row against them. A filter that yields NULL counts as not matching.
 */
#include "sync/tables/scope_tests.h"

#include <fmt/format.h>

#include "core/error.h"
#include "sync/tables/record_values.h"
#include "sync/space/team_spaces.h"

namespace zelt::sync {

bool incoming_row_in_space(db::Connection& conn, const SyncedTable& table, const Json& row,
                           const std::set<std::string>& local_columns, std::string_view space_id) {
  // A plain substring test: a column named inside a longer word is kept too and
  // only adds a parameter the filter does not use. std::set keeps byte order.
  std::vector<const std::string*> kept;
  for (const auto& column : local_columns)
    if (table.row_filter.find(column) != std::string_view::npos) kept.push_back(&column);
  // With no usable column there is nothing to select, and the row counts as outside the space.
  if (kept.empty()) return false;

  std::string items;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (k) items += ", ";
    // Numbering starts at 2 because ?1 is the space id: kept columns id and org_id become ?2 and
    // ?3, and the values below are added in the same order.
    items += fmt::format("?{} AS {}", k + 2, db::quote_identifier(*kept[k]));
  }
  // The one-row sub-query bears the table's name, so the filter's references
  // such as kb_links.source_node_id resolve to the incoming values.
  auto sql = fmt::format("SELECT EXISTS(SELECT 1 FROM (SELECT {}) AS {} WHERE COALESCE(({}), 0))", items, table.table,
                         table.row_filter);
  std::vector<db::Value> params{db::Value(space_id)};
  for (const auto* column : kept) {
    auto it = row.is_object() ? row.find(*column) : row.end();
    params.push_back(it == row.end() ? db::Value() : json_to_sql_value(*it));
  }
  auto v = conn.query_int(sql, params);
  return v && *v != 0;
}

// With wanted false it asks for a stored row outside the space, which is not the plain opposite: a
// row that is not stored gives false either way. The key values must follow the order of
// key_columns, as they bind from ?2 on.
bool stored_row_in_space(db::Connection& conn, const SyncedTable& table, const std::vector<db::Value>& key_values,
                         std::string_view space_id, bool wanted) {
  std::string key;
  for (std::size_t k = 0; k < table.key_columns.size(); ++k) {
    if (k) key += " AND ";
    key += fmt::format("{} = ?{}", table.key_columns[k], k + 2);
  }
  auto sql = fmt::format("SELECT EXISTS(SELECT 1 FROM {} WHERE {} AND {}COALESCE(({}), 0))", table.table, key,
                         wanted ? "" : "NOT ", table.row_filter);
  std::vector<db::Value> params{db::Value(space_id)};
  params.insert(params.end(), key_values.begin(), key_values.end());
  auto v = conn.query_int(sql, params);
  return v && *v != 0;
}

// A team space is compared with every other organization, any other space only with team spaces.
SpaceScope list_other_spaces(db::Connection& conn, std::string_view space_id) {
  SpaceScope scope;
  scope.space_id = std::string(space_id);
  scope.team_space = is_team_space(conn, space_id);
  const char* sql = scope.team_space ? "SELECT id FROM organizations WHERE id != ?1"
                                     : "SELECT id FROM organizations WHERE kind = 'team' AND id != ?1";
  conn.for_each(sql, {db::Value(space_id)}, [&](db::Statement& st) { scope.other_spaces.push_back(st.text(0)); });
  return scope;
}

// True when another listed space claims the stored row. For a team space the row must also lie
// outside that space, so a row matching both gives false; for other spaces a match elsewhere is
// enough.
bool check_row_scope(const SpaceScope& scope, db::Connection& conn, const SyncedTable& table,
                     const std::vector<db::Value>& key_values) {
  if (scope.team_space && !stored_row_in_space(conn, table, key_values, scope.space_id, false)) return false;
  for (const auto& other : scope.other_spaces)
    if (stored_row_in_space(conn, table, key_values, other, true)) return true;
  return false;
}

}  // namespace zelt::sync
