#pragma once
// Tables and indexes that later versions added. Tables are made only when
// missing, in the form they first had (later steps bring them up to date), so
// that a database of any age passes through the same steps.
#include "seed/migrations/migration_run.h"

namespace zelt::migrations {

void create_chat_summaries(MigrationRun& run);
void create_chat_attachments(MigrationRun& run);
void create_workflow_profiles(MigrationRun& run);
void create_workflow_profiles_index(MigrationRun& run);
void create_attachment_indexes(MigrationRun& run);
void create_system_indexes(MigrationRun& run);
void create_case_parent_index(MigrationRun& run);
void create_link_indexes(MigrationRun& run);
void create_pending_links(MigrationRun& run);
void create_machine_registry(MigrationRun& run);
void create_spine_slots(MigrationRun& run);
void create_spine_ops_log(MigrationRun& run);
void create_node_spine_indexes(MigrationRun& run);
void create_consolidation_jobs(MigrationRun& run);
void create_teaching_events(MigrationRun& run);
void create_knowledge_indexes(MigrationRun& run);
void create_knowledge_index_machine_index(MigrationRun& run);
void create_knowledge_index_unique_key(MigrationRun& run);

}  // namespace zelt::migrations
