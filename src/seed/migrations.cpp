/*
 * Runs the database migrations as one fixed list of functions with a common signature. A single
 * MigrationRun is built on the core and passed to the steps in turn; through it they reach the
 * database and the log. No step returns a result, so the list goes on to its end whatever a step
 * found or failed to do.
 */
#include "seed/migrations.h"

#include "seed/migrations/account_blind_unique.h"
#include "seed/migrations/added_columns.h"
#include "seed/migrations/case_fts.h"
#include "seed/migrations/data_fixes.h"
#include "seed/migrations/dedupes.h"
#include "seed/migrations/knowledge_index_fold.h"
#include "seed/migrations/migration_run.h"
#include "seed/migrations/new_tables.h"
#include "seed/migrations/recently_deleted.h"
#include "seed/migrations/sync_log_kinds.h"

namespace zelt {

namespace {

using namespace migrations;

// Does no database work: it is a step so that its line lands in the log at this place in the
// order, after the column steps and before the last two. It marks that the run came this far; a
// step that failed has logged that itself.
void announce_schema_ensured(MigrationRun& run) { run.info("Schema migrations ensured"); }

using Step = void (*)(MigrationRun&);

// In the order the versions introduced them: a step may rely on every column
// and table of the steps before it.
constexpr Step kSteps[] = {
    drop_recently_deleted_triggers,
    add_node_source,
    backfill_issue_resolution_sources,
    backfill_workspace_sources,
    add_node_page_and_ontology_columns,
    add_message_tool_results,
    add_chat_recap,
    add_chat_recap_dismissed_at,
    add_chat_model_mode,
    create_chat_summaries,
    create_chat_attachments,
    create_workflow_profiles,
    create_workflow_profiles_index,
    add_case_custom_sections,
    create_attachment_indexes,
    add_attachment_extraction_columns,
    add_message_telemetry,
    remove_stale_staged_attachments,
    add_document_extraction_columns,
    add_node_teaching_columns,
    add_case_parent,
    add_chat_case,
    create_system_indexes,
    ensure_case_fts,
    create_case_parent_index,
    remove_duplicate_links,
    create_link_indexes,
    create_pending_links,
    create_machine_registry,
    create_spine_slots,
    create_spine_ops_log,
    add_node_spine_slot,
    create_node_spine_indexes,
    add_document_equipment_key,
    backfill_machine_registry,
    backfill_document_equipment_keys,
    create_consolidation_jobs,
    add_consolidation_columns,
    add_document_skim_cache,
    add_system_index_stale,
    create_teaching_events,
    add_taught_versions,
    add_chat_equipment_key,
    add_extraction_job_steps,
    add_machine_parent_key,
    create_knowledge_indexes,
    remove_account_blind_uniques,
    copy_root_knowledge_indexes,
    create_knowledge_index_machine_index,
    fold_duplicate_knowledge_indexes,
    create_knowledge_index_unique_key,
    add_case_mechanism_columns,
    add_space_and_authorship_columns,
    announce_schema_ensured,
    allow_sync_log_kind_sync,
    make_recently_deleted_triggers,
};

}  // namespace

void run_migrations(Core& core) {
  MigrationRun run(core);
  // Strictly one after the other. For example, `add_document_equipment_key` must come before
  // `backfill_document_equipment_keys`, and a new step belongs after those whose columns or tables
  // it uses.
  for (auto step : kSteps) step(run);
}

}  // namespace zelt
