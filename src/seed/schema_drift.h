#pragma once
// Repair of schema drift: columns of the schema text that an older database
// lacks are added where SQLite allows it; the rest is reported. No schema
// version is stored, so the database's own columns are the only evidence.
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "core/db/connection.h"

namespace zelt {

struct DriftRepair {
  std::vector<std::string> added;       // "table.column"
  std::vector<std::string> unrepaired;  // reasons
};

// Adds the missing columns on a held connection. Throws the AppError of a
// table whose columns cannot be read (which ends the repair).
DriftRepair repair_missing_columns(db::Connection& conn, std::string_view schema_text);

// The whole repair at start: the columns, its log lines, the audit record in
// `audit_log` and the follow-ups of added columns. Never throws.
void repair_schema_drift(Core& core, std::string_view schema_text);

}  // namespace zelt
