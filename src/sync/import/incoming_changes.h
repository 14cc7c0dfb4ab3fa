#pragma once
// What an import of a sync tree would do, record by record and file by file,
// told before anything is merged: the records it would add ("A"), update
// ("U"), decide between two versions of ("C") or remove ("R"), and the
// workspace files that would arrive, change or go. The listing runs the
// import's own plans (record_plan.h and the plans of the tombstone and
// workspace steps, and record_change_rows.h to tell a record's change) and
// writes nothing. The caller holds the database guard.
#include <string>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/import/import_context.h"
#include "sync/import/record_change_rows.h"
#include "sync/space/change_vocabulary.h"
#include "sync/space/sync_reports.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// The changes, sorted as every change list is. New records whose parent is
// neither here nor in the tree are counted in `left_out`; rows of detail tables
// are counted per table in `folded`. Workspace files deleted in the tree are
// listed only for a repository (`context.repository`). The manifest reader's
// error when the tree has none; AppError Io when a listed file cannot be
// read; Database on a failed statement.
ChangeList list_pending_repository_changes(db::Connection& conn, const SyncTree& tree,
                                           const ImportContext& context);

// What a sync run lists before it brings the workspace files in: the tree's
// deletions and its workspace files, into `rows.changes()`. The run's import
// then notes the records from its own plans (apply_import). Fails as the
// listing does.
void list_incoming_deletions_and_files(db::Connection& conn, const SyncTree& tree, const ImportContext& context,
                                       RecordChangeRows& rows);

// The listing's rows become the report's `rows`, sorted, cases and documents
// first, at most 300; its `knowledge_by` counts the new knowledge nodes per
// author.
void summarize_changes(ChangeList list, ImportReport& report);

}  // namespace zelt::sync
