/*
 * Declares the column steps with the one signature that the step list in src/seed/migrations.cpp
 * accepts. They are meant to be called from there: the order of that list decides when a column
 * exists, and the declarations here merely follow it.
 */
#pragma once
// Columns that later versions added to existing tables. Each is added only
// when missing; rows already stored take the column's default.
#include "seed/migrations/migration_run.h"

namespace zelt::migrations {

void add_node_source(MigrationRun& run);
void add_node_page_and_ontology_columns(MigrationRun& run);
void add_message_tool_results(MigrationRun& run);
void add_chat_recap(MigrationRun& run);
void add_chat_recap_dismissed_at(MigrationRun& run);
void add_chat_model_mode(MigrationRun& run);
void add_case_custom_sections(MigrationRun& run);
// Alters `chat_attachments`, so it has to come after `create_chat_attachments`.
void add_attachment_extraction_columns(MigrationRun& run);
void add_message_telemetry(MigrationRun& run);
void add_document_extraction_columns(MigrationRun& run);
void add_node_teaching_columns(MigrationRun& run);
void add_case_parent(MigrationRun& run);
void add_chat_case(MigrationRun& run);
void add_node_spine_slot(MigrationRun& run);
void add_document_equipment_key(MigrationRun& run);
// Brings `kb_nodes.aliases`, which decides whether the node index is remade.
void add_consolidation_columns(MigrationRun& run);
void add_document_skim_cache(MigrationRun& run);
void add_system_index_stale(MigrationRun& run);
void add_taught_versions(MigrationRun& run);
void add_chat_equipment_key(MigrationRun& run);
void add_extraction_job_steps(MigrationRun& run);
void add_machine_parent_key(MigrationRun& run);
void add_case_mechanism_columns(MigrationRun& run);
// Brings `investigations.header`; until it exists, `ensure_case_fts` makes no index.
void add_space_and_authorship_columns(MigrationRun& run);

}  // namespace zelt::migrations
