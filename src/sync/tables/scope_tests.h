#pragma once
// Whether a row belongs to a space, by the very condition that decides which
// rows a space exports (the table's row_filter). The caller holds the database
// guard; identifiers in the queries come only from the compiled descriptors and
// the local table's own columns.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

// Whether the incoming row, as it would be stored, satisfies the table's
// row_filter for the space. Only the local columns whose names occur in the
// filter text are bound; none such answers no without a query.
bool incoming_row_in_space(db::Connection& conn, const SyncedTable& table, const Json& row,
                           const std::set<std::string>& local_columns, std::string_view space_id);

// wanted = true: a stored row with these key values exists and lies in the
// space. wanted = false: such a row exists and lies outside it (a filter that
// gives NULL counts as outside).
bool stored_row_in_space(db::Connection& conn, const SyncedTable& table, const std::vector<db::Value>& key_values,
                         std::string_view space_id, bool wanted);

// One declared foreign key of a table towards a synced table.
struct ForeignKey {
  std::string referenced_table;
  std::string child_column;
  std::string referenced_column;
};

// The spaces of this computer an import compares with.
struct SpaceScope {
  std::string space_id;
  std::vector<std::string> other_spaces;
  // Foreign keys per table, read once per import by the placement test.
  std::map<std::string, std::vector<ForeignKey>> foreign_keys;
  bool team_space = false;
};

// For a team space every other organization; for the personal space the team
// spaces only.
SpaceScope list_other_spaces(db::Connection& conn, std::string_view space_id);

// Whether the stored row with these key values lies in another space than the
// scope's target.
bool check_row_scope(const SpaceScope& scope, db::Connection& conn, const SyncedTable& table,
                     const std::vector<db::Value>& key_values);

}  // namespace zelt::sync
