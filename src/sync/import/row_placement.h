#pragma once
// Whether an incoming record may be written into the space being imported. The
// caller holds the database guard; identifiers come only from the descriptors
// and the database's PRAGMA answers.
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/tables/scope_tests.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

// The placement test. Into a team space: a row in that space's scope belongs;
// otherwise a table with `org_id` does not. Into any space: a row in another
// space's scope does not. The personal space takes the rest. A team-space row
// of a table without `org_id` belongs only when one of its references to a
// synced table names a row this computer lacks (so it can come only from the
// space being imported). The foreign keys are read once per import into the
// scope's cache. AppError Database.
bool row_belongs_here(SpaceScope& scope, db::Connection& conn, const SyncedTable& table, const Json& row,
                      const std::set<std::string>& local_columns);

// Whether the record once left this space by a move.
bool was_moved_out(db::Connection& conn, std::string_view table, std::string_view record_id,
                   std::string_view space_id);
// Whether any record of the table once left this space by a move: when none
// did, no record's own look-up is needed (an import writes moves only before
// and after its table passes).
bool any_moved_out(db::Connection& conn, std::string_view table, std::string_view space_id);

bool user_exists(db::Connection& conn, std::string_view user_id);

// Whether a key column is not among the present columns.
bool lacks_key_columns(std::span<const std::string_view> key_columns, std::span<const std::string> present_columns);

}  // namespace zelt::sync
