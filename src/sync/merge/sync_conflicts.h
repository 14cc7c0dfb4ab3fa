#pragma once
// Keeping the losing side of a record both computers changed, so that the
// person can look at it and choose it after all.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "core/seams.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

// The side that stays in the database.
enum class KeptSide { Local, Remote };

// "local" or "remote".
std::string_view kept_side_text(KeptSide side);

// Stores one row of sync_conflicts: both rows as compact JSON (members in
// ascending name order), the writer of the incoming tree, and the conflicting
// column names as a JSON array (NULL when the whole row was decided).
// AppError Database on failure.
void record_conflict(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                     const SyncedTable& table, std::string_view record_id, KeptSide kept, const Json& local_row,
                     const Json& incoming_row, std::string_view remote_machine,
                     const std::optional<std::vector<std::string>>& fields);

}  // namespace zelt::sync
