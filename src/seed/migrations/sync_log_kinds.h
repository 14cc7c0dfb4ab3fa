#pragma once
// An older `sync_log` allowed only the kinds 'export' and 'import'; it is
// rebuilt with its rows so that a sync can be logged as 'sync'.
#include "seed/migrations/migration_run.h"

namespace zelt::migrations {

void allow_sync_log_kind_sync(MigrationRun& run);

}  // namespace zelt::migrations
