/*
 * Holds the steps that widen existing tables, each a list of ALTER TABLE statements handed to the
 * MigrationRun with a text for the log. Steps that pass a text with two places have the log line
 * name the item as well as the error. SQLite sets the limits on what can be added: a NOT NULL
 * column needs a default that is not null, so required columns carry one here and optional ones
 * are left nullable. The steps share no state but the database, and some of the tables they alter
 * are made by earlier steps in the list.
 */
#include "seed/migrations/added_columns.h"

namespace zelt::migrations {

// Rows from before the column read as 'document_extraction', as does a later insert that leaves
// `source` out. The two source backfills come right after this step and need the column.
void add_node_source(MigrationRun& run) {
  run.add_columns({"ALTER TABLE kb_nodes ADD COLUMN source TEXT NOT NULL DEFAULT 'document_extraction'"},
                  "Migration kb_nodes.source: {}");
}

// The ontology reference stays nullable without a default: with foreign keys on, SQLite refuses to
// add a REFERENCES column whose default is not null. ON DELETE SET NULL keeps the knowledge node
// when its ontology node is deleted.
void add_node_page_and_ontology_columns(MigrationRun& run) {
  run.add_columns_naming_each(
      {
          "ALTER TABLE kb_nodes ADD COLUMN source_page_start INTEGER",
          "ALTER TABLE kb_nodes ADD COLUMN source_page_end INTEGER",
          "ALTER TABLE kb_nodes ADD COLUMN document_ontology_node_id TEXT REFERENCES ontology_nodes(id) ON DELETE "
          "SET NULL",
          "ALTER TABLE ontology_nodes ADD COLUMN ontology_type TEXT NOT NULL DEFAULT 'equipment'",
          "ALTER TABLE ontology_nodes ADD COLUMN depth INTEGER NOT NULL DEFAULT 0",
      },
      "Migration {}: {}");
}

void add_message_tool_results(MigrationRun& run) {
  run.add_columns({"ALTER TABLE chat_messages ADD COLUMN tool_results TEXT"}, "Migration chat_messages.tool_results: {}");
}

void add_chat_recap(MigrationRun& run) {
  run.add_columns({"ALTER TABLE chat_sessions ADD COLUMN recap TEXT"}, "Migration chat_sessions.recap: {}");
}

// NULL stands for a recap not dismissed, so sessions from before the column start that way.
void add_chat_recap_dismissed_at(MigrationRun& run) {
  run.add_columns({"ALTER TABLE chat_sessions ADD COLUMN recap_dismissed_at TEXT"},
                  "Migration chat_sessions.recap_dismissed_at: {}");
}

void add_chat_model_mode(MigrationRun& run) {
  run.add_columns({"ALTER TABLE chat_sessions ADD COLUMN model_mode TEXT NOT NULL DEFAULT 'standard'"},
                  "Migration chat_sessions.model_mode: {}");
}

void add_case_custom_sections(MigrationRun& run) {
  run.add_columns({"ALTER TABLE investigations ADD COLUMN custom_sections TEXT"},
                  "Migration investigations.custom_sections: {}");
}

// Gives no log text, unlike the other steps here. The default 'ready' matters for attachments
// stored earlier: they count as extracted and do not look like work still to do.
void add_attachment_extraction_columns(MigrationRun& run) {
  run.silent("ALTER TABLE chat_attachments ADD COLUMN extraction_status TEXT NOT NULL DEFAULT 'ready'");
  run.silent("ALTER TABLE chat_attachments ADD COLUMN processed_payload TEXT");
  run.silent("ALTER TABLE chat_attachments ADD COLUMN extraction_error TEXT");
}

// All nullable, so that messages from before the columns hold NULL and not 0. SQL's sum and avg
// skip NULL, while a 0 would pull an average down.
void add_message_telemetry(MigrationRun& run) {
  run.add_columns_naming_each(
      {
          "ALTER TABLE chat_messages ADD COLUMN input_tokens INTEGER",
          "ALTER TABLE chat_messages ADD COLUMN output_tokens INTEGER",
          "ALTER TABLE chat_messages ADD COLUMN cache_read_tokens INTEGER",
          "ALTER TABLE chat_messages ADD COLUMN cache_creation_tokens INTEGER",
          "ALTER TABLE chat_messages ADD COLUMN model TEXT",
      },
      "Migration chat_messages telemetry ({}): {}");
}

// `deep_read_ranges` defaults to an empty JSON array, so a reader can parse it without a null
// check; `extraction_state` likewise always has a value. The other columns are NULL until filled.
void add_document_extraction_columns(MigrationRun& run) {
  run.add_columns(
      {
          "ALTER TABLE kb_documents ADD COLUMN doc_kind TEXT",
          "ALTER TABLE kb_documents ADD COLUMN file_hash TEXT",
          "ALTER TABLE kb_documents ADD COLUMN page_count INTEGER",
          "ALTER TABLE kb_documents ADD COLUMN structure_map TEXT",
          "ALTER TABLE kb_documents ADD COLUMN skim_summary TEXT",
          "ALTER TABLE kb_documents ADD COLUMN skim_model TEXT",
          "ALTER TABLE kb_documents ADD COLUMN extraction_state TEXT NOT NULL DEFAULT 'none'",
          "ALTER TABLE kb_documents ADD COLUMN deep_read_ranges TEXT NOT NULL DEFAULT '[]'",
      },
      "Migration kb_documents extraction-v2: {}");
}

// Existing nodes start as not verified (0) and with no teaching time.
void add_node_teaching_columns(MigrationRun& run) {
  run.add_columns(
      {
          "ALTER TABLE kb_nodes ADD COLUMN verified_by_user INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE kb_nodes ADD COLUMN last_taught_at TEXT",
      },
      "Migration kb_nodes teaching columns: {}");
}

// A plain column without REFERENCES, so the database neither checks the parent nor clears this
// value when the parent is deleted.
void add_case_parent(MigrationRun& run) {
  run.add_columns({"ALTER TABLE investigations ADD COLUMN parent_id TEXT"}, "Migration investigations.parent_id: {}");
}

// Deleting a case sets this to NULL and keeps the chat, provided foreign keys are enforced on the
// connection.
void add_chat_case(MigrationRun& run) {
  run.add_columns(
      {"ALTER TABLE chat_sessions ADD COLUMN investigation_id TEXT REFERENCES investigations(id) ON DELETE SET NULL"},
      "Migration chat_sessions.investigation_id: {}");
}

void add_node_spine_slot(MigrationRun& run) {
  run.add_columns({"ALTER TABLE kb_nodes ADD COLUMN spine_slot_id TEXT"}, "Migration kb_nodes.spine_slot_id: {}");
}

// Stays NULL on stored documents here; `backfill_document_equipment_keys` comes later in the list
// and needs the column.
void add_document_equipment_key(MigrationRun& run) {
  run.add_columns({"ALTER TABLE kb_documents ADD COLUMN equipment_key TEXT"},
                  "Migration kb_documents.equipment_key: {}");
}

// `aliases` is the column that `ensure_node_index` looks for. The full-text set-up runs before the
// migrations, so an index without it is remade at the next start after this step adds it. The
// default 'legacy' marks links stored before `origin` existed, and also inserts that leave it out.
void add_consolidation_columns(MigrationRun& run) {
  run.add_columns(
      {
          "ALTER TABLE kb_nodes ADD COLUMN consolidated_at TEXT",
          "ALTER TABLE kb_nodes ADD COLUMN merged_into TEXT",
          "ALTER TABLE kb_nodes ADD COLUMN aliases TEXT NOT NULL DEFAULT '[]'",
          "ALTER TABLE kb_links ADD COLUMN origin TEXT NOT NULL DEFAULT 'legacy'",
      },
      "Migration K3 column: {}");
}

void add_document_skim_cache(MigrationRun& run) {
  run.add_columns({"ALTER TABLE kb_documents ADD COLUMN skim_cache TEXT"}, "Migration kb_documents.skim_cache: {}");
}

// Existing rows start as not stale. It runs before `remove_account_blind_uniques`, which rebuilds
// this table from its stored definition; SQLite writes an added column into that text, so the
// rebuilt table has it too.
void add_system_index_stale(MigrationRun& run) {
  run.add_columns({"ALTER TABLE system_indexes ADD COLUMN stale INTEGER NOT NULL DEFAULT 0"},
                  "Migration system_indexes.stale: {}");
}

// Both counters start at 0, so a machine and its nodes from before the columns are level with each
// other.
void add_taught_versions(MigrationRun& run) {
  run.add_columns(
      {
          "ALTER TABLE equipment_registry ADD COLUMN taught_version INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE kb_nodes ADD COLUMN taught_version INTEGER NOT NULL DEFAULT 0",
      },
      "Migration taught_version: {}");
}

void add_chat_equipment_key(MigrationRun& run) {
  run.add_columns({"ALTER TABLE chat_sessions ADD COLUMN equipment_key TEXT"},
                  "Migration chat_sessions.equipment_key: {}");
}

void add_extraction_job_steps(MigrationRun& run) {
  run.add_columns({"ALTER TABLE kb_extraction_jobs ADD COLUMN steps TEXT NOT NULL DEFAULT '[]'"},
                  "Migration kb_extraction_jobs.steps: {}");
}

void add_machine_parent_key(MigrationRun& run) {
  run.add_columns({"ALTER TABLE equipment_registry ADD COLUMN parent_key TEXT"},
                  "Migration equipment_registry.parent_key: {}");
}

// The map may be absent (NULL), while the history is a JSON array from the start, empty for old
// cases.
void add_case_mechanism_columns(MigrationRun& run) {
  run.add_columns(
      {
          "ALTER TABLE investigations ADD COLUMN mechanism_map TEXT",
          "ALTER TABLE investigations ADD COLUMN hypothesis_class_history TEXT NOT NULL DEFAULT '[]'",
      },
      "Migration R3 investigations column: {}");
}

// The JSON defaults are valid empty values, so code that parses them needs no special case:
// `header` as '{}' passes json_valid in the case index and yields an empty text. `space_id` stays
// nullable on all five tables, leaving old rows without a space until one is set.
void add_space_and_authorship_columns(MigrationRun& run) {
  run.add_columns_naming_each(
      {
          "ALTER TABLE chat_sessions ADD COLUMN pinned_results TEXT NOT NULL DEFAULT '[]'",
          "ALTER TABLE chat_sessions ADD COLUMN frame TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE investigations ADD COLUMN gate_log TEXT NOT NULL DEFAULT '[]'",
          "ALTER TABLE investigations ADD COLUMN header TEXT NOT NULL DEFAULT '{}'",
          "ALTER TABLE investigations ADD COLUMN calibration TEXT",
          "ALTER TABLE organizations ADD COLUMN kind TEXT NOT NULL DEFAULT 'personal'",
          "ALTER TABLE chat_sessions ADD COLUMN space_id TEXT",
          "ALTER TABLE sync_seen ADD COLUMN space_id TEXT",
          "ALTER TABLE sync_tombstones ADD COLUMN space_id TEXT",
          "ALTER TABLE sync_conflicts ADD COLUMN space_id TEXT",
          "ALTER TABLE sync_log ADD COLUMN space_id TEXT",
          "ALTER TABLE sync_conflicts ADD COLUMN fields_json TEXT",
          "ALTER TABLE kb_nodes ADD COLUMN added_by TEXT",
          "ALTER TABLE kb_nodes ADD COLUMN changed_by TEXT",
          "ALTER TABLE kb_documents ADD COLUMN added_by TEXT",
          "ALTER TABLE kb_documents ADD COLUMN changed_by TEXT",
          "ALTER TABLE investigations ADD COLUMN added_by TEXT",
          "ALTER TABLE investigations ADD COLUMN changed_by TEXT",
          "ALTER TABLE organizations ADD COLUMN name_changed_at TEXT",
          "ALTER TABLE space_members ADD COLUMN github_login TEXT",
          "ALTER TABLE space_members ADD COLUMN left_at TEXT",
      },
      "Migration {}: {}");
}

}  // namespace zelt::migrations
