/*
 * Reads one registry column for a machine and answers an empty JSON list when there is no row or
 * the query fails, so callers need no error path for either.
 */
#include "sync/space/share/stored_aliases.h"

#include "core/db/named_params.h"
#include "core/error.h"

namespace zelt::sync {

std::string stored_aliases(db::Connection& conn, std::string_view space_id, std::string_view key) {
  try {
    auto st = db::prepare_named(conn,
                                "SELECT aliases FROM equipment_registry WHERE org_id = :space AND equipment_key = :key",
                                {{":space", db::Value(space_id)}, {":key", db::Value(key)}});
    if (st.step()) return st.text(0);
  } catch (const AppError&) {
  }
  return "[]";
}

}  // namespace zelt::sync
