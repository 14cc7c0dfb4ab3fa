#pragma once
// Whether a space already holds a machine, by its equipment key. The caller
// holds the database guard.
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

// Whether the space has a row with the key in equipment_registry,
// knowledge_indexes or system_indexes: a team that knows the machine only
// through its indexes has it too. AppError Database.
bool team_has_machine(db::Connection& conn, std::string_view space_id, std::string_view equipment_key);

// Whether the space has the machine's registry row. AppError Database.
bool machine_row_exists(db::Connection& conn, std::string_view space_id, std::string_view equipment_key);

}  // namespace zelt::sync
