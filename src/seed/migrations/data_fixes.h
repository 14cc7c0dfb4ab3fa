#pragma once
// Fixes of stored rows that earlier versions left behind. Each touches only
// the rows that still need it, so running it again changes nothing.
#include "seed/migrations/migration_run.h"

namespace zelt::migrations {

// Nodes made from an issue, or from the workspace, before `source` told them apart.
void backfill_issue_resolution_sources(MigrationRun& run);
void backfill_workspace_sources(MigrationRun& run);
// Staged attachments never sent within 30 days; their files go with the janitor.
void remove_stale_staged_attachments(MigrationRun& run);
// Every machine that has an index gets its registry row.
void backfill_machine_registry(MigrationRun& run);
// A document of a space with exactly one machine belongs to that machine.
void backfill_document_equipment_keys(MigrationRun& run);
// Each machine index becomes the root knowledge index of its machine in its space.
void copy_root_knowledge_indexes(MigrationRun& run);

}  // namespace zelt::migrations
