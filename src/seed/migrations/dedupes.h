#pragma once
// Removal of rows that a unique index made later would refuse.
#include "seed/migrations/migration_run.h"

namespace zelt::migrations {

// Links of the same source, target and type: the earliest stays. The tombstone
// trigger of `kb_links` records each removed one as deleted, so other
// computers drop it too.
void remove_duplicate_links(MigrationRun& run);

}  // namespace zelt::migrations
