#pragma once
// The full-text index of cases: title, hypothesis, outcome notes, the text and
// citations of the evidence, and the text fields of the case header. It holds
// its own copy of the text; its rowid is the case's rowid.
#include "seed/migrations/migration_run.h"

namespace zelt::migrations {

// Keeps the index when its definition, its update trigger and its row count
// are current; otherwise re-makes and fills it in one transaction.
void ensure_case_fts(MigrationRun& run);

}  // namespace zelt::migrations
