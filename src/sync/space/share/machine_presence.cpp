/*
 * Answers yes-or-no questions about one machine in one space, each as a single EXISTS query run
 * through `ask`.
 */
#include "sync/space/share/machine_presence.h"

#include "core/db/named_params.h"

namespace zelt::sync {

namespace {

// The statement must use both :space and :key and give one integer in its first column; no row at
// all reads as false.
bool ask(db::Connection& conn, std::string_view sql, std::string_view space_id, std::string_view equipment_key) {
  auto st = db::prepare_named(conn, sql, {{":space", db::Value(space_id)}, {":key", db::Value(equipment_key)}});
  return st.step() && st.integer(0) != 0;
}

}  // namespace

bool team_has_machine(db::Connection& conn, std::string_view space_id, std::string_view equipment_key) {
  return ask(conn,
             "SELECT EXISTS(SELECT 1 FROM equipment_registry WHERE org_id = :space AND equipment_key = :key) "
             "OR EXISTS(SELECT 1 FROM knowledge_indexes WHERE org_id = :space AND equipment_key = :key) "
             "OR EXISTS(SELECT 1 FROM system_indexes WHERE org_id = :space AND equipment_key = :key)",
             space_id, equipment_key);
}

// Narrower than team_has_machine: a machine known only through its indexes gives false here.
bool machine_row_exists(db::Connection& conn, std::string_view space_id, std::string_view equipment_key) {
  return ask(conn, "SELECT EXISTS(SELECT 1 FROM equipment_registry WHERE org_id = :space AND equipment_key = :key)",
             space_id, equipment_key);
}

}  // namespace zelt::sync
