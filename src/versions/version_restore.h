#pragma once
// Putting a version back as a new change. The state it replaces is kept as a
// version first (reason "restore"), so a restore can itself be undone.
#include <string_view>

#include "core/json.h"
#include "sync/tables/synced_tables.h"
#include "versions/version_args.h"

namespace zelt {
class Core;
}

namespace zelt::versions {

// Under one hold of the database guard: the record's current row kept as a
// version (a failure there ignored), then the row written into the table.
// AppError Database for the write.
void snapshot_record_before_restore(Core& core, std::string_view space_id, std::string_view table,
                                    std::string_view record_id, const sync::SyncedTable& descriptor, const Json& row);

// Restores the version `args` names. A record: its table's timestamp column
// set to now. A file: written to its place inside the space's workspace folder,
// never outside it. The errors of `read_version_content`, and AppError Other
// "Say which record", "Unknown table", "Say which file", "Not a workspace
// path", "Unknown kind"; Json for a record text that is not an object;
// Database; Io.
void restore_version(Core& core, const VersionContentArgs& args);

}  // namespace zelt::versions
