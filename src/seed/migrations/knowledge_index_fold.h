#pragma once
// Folds knowledge indexes of one space, machine and index key into one row, so
// that the unique key on those three columns can be made.
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "seed/migrations/migration_run.h"

namespace zelt::migrations {

struct IndexTexts {
  std::string content_md;
  std::string pending_additions_md;
};

// The kept row's texts with those of the others appended in turn: content
// after a blank line unless the kept content already holds it, pending
// additions always.
IndexTexts fold_index_texts(IndexTexts kept, const std::vector<IndexTexts>& others);

// Folds every group under one hold of the guard, each in its own transaction.
// A failing group is rolled back and ends the fold; groups folded before it stay.
void fold_duplicate_knowledge_indexes(MigrationRun& run);

}  // namespace zelt::migrations
