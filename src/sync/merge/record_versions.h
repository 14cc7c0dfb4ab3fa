#pragma once
// Keeping a record's current row as a version before something other than the
// person editing it changes the record (a sync merge, the assistant, a restore).
#include <string_view>

#include "core/db/connection.h"
#include "core/seams.h"

namespace zelt::sync {

// Stores the row of the synced table named by the record id (its key values
// joined by "|") as a version with the reason. False when the row does not
// exist or is stored unchanged as the newest version already. AppError Other
// "{} has no versions" for a table that is not synced, "Malformed record id"
// when the id does not split into the table's key columns; AppError Database.
bool snapshot_record_version(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                             std::string_view table, std::string_view record_id, std::string_view reason);

}  // namespace zelt::sync
