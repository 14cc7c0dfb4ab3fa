/*
 * Each repair is a single SQL statement handed to MigrationRun::logged, so a failing one leaves a
 * log line and the caller goes on with the next step. The WHERE clause selects the state to be
 * repaired and the write ends that state. The tables and columns named must exist by then.
 */
#include "seed/migrations/data_fixes.h"

namespace zelt::migrations {

// A node that also matches the workspace backfill takes the value of whichever runs first, because
// both look for 'document_extraction'.
void backfill_issue_resolution_sources(MigrationRun& run) {
  run.logged(
      "UPDATE kb_nodes SET source = 'issue_resolution' WHERE issue_id IS NOT NULL AND source = 'document_extraction'",
      "Migration backfill issue_resolution: {}");
}

void backfill_workspace_sources(MigrationRun& run) {
  // LIKE compares text, not JSON, so metadata with a blank after the colon is not matched.
  run.logged(
      "UPDATE kb_nodes SET source = 'workspace' WHERE metadata LIKE '%\"source\":\"workspace\"%' "
      "AND source = 'document_extraction'",
      "Migration backfill workspace: {}");
}

void remove_stale_staged_attachments(MigrationRun& run) {
  // Both sides are UTC text in the form 'YYYY-MM-DD HH:MM:SS', the column's default, so comparing
  // text compares times.
  run.logged(
      "DELETE FROM chat_attachments WHERE message_id IS NULL AND created_at < datetime('now', '-30 days')",
      "Migration janitor (orphaned staged attachments): {}");
}

void backfill_machine_registry(MigrationRun& run) {
  run.logged(
      "INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) "
      "SELECT lower(hex(randomblob(16))), s.org_id, s.equipment_key, s.display_name FROM system_indexes s "
      "WHERE NOT EXISTS (SELECT 1 FROM equipment_registry r "
      "WHERE r.org_id = s.org_id AND r.equipment_key = s.equipment_key)",
      "Migration equipment_registry backfill: {}");
}

void backfill_document_equipment_keys(MigrationRun& run) {
  // Without the count of exactly 1, the subquery would give a document of a two-machine space an
  // arbitrary one of them.
  run.logged(
      "UPDATE kb_documents SET equipment_key = "
      "(SELECT s.equipment_key FROM system_indexes s WHERE s.org_id = kb_documents.org_id) "
      "WHERE equipment_key IS NULL "
      "AND (SELECT COUNT(*) FROM system_indexes s WHERE s.org_id = kb_documents.org_id) = 1",
      "Migration kb_documents.equipment_key backfill: {}");
}

// A root index is looked for in the machine index's own space: the same machine
// key in another space (a machine shared into a team and kept at home) must
// still get its root index here.
void copy_root_knowledge_indexes(MigrationRun& run) {
  // While the table still has UNIQUE(equipment_key, index_key), a root for the same machine in a
  // second space makes the whole INSERT fail, so that key has to be widened first.
  run.logged(
      "INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, parent_key, title, display_name, "
      "content_md, version, pinned_sections, stale, updated_at, created_at) "
      "SELECT s.id, s.org_id, s.equipment_key, 'root', NULL, s.display_name, s.display_name, "
      "s.content_md, s.version, s.pinned_sections, s.stale, s.updated_at, s.created_at FROM system_indexes s "
      "WHERE NOT EXISTS (SELECT 1 FROM knowledge_indexes k "
      "WHERE k.org_id = s.org_id AND k.equipment_key = s.equipment_key AND k.index_key = 'root')",
      "Migration knowledge_indexes root copy FAILED: {}", LogLevel::Error);
}

}  // namespace zelt::migrations
