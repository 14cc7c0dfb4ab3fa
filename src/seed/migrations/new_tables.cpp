/*
 * Creates tables and indexes with IF NOT EXISTS, so a step does nothing where the name is already
 * taken. SQLite compares only the name, not the definition: a column added to a statement here
 * does not reach a database that already has the table. A table has to be made before its indexes,
 * and an index over a later column needs that column first. Failures of table statements are
 * logged, while those of most indexes are passed over silently.
 */
#include "seed/migrations/new_tables.h"

namespace zelt::migrations {

// The definitions below are stored by SQLite as written; the rebuild that
// removes the account-blind uniqueness looks for their exact wording, so the
// column lines keep single blanks.

void create_chat_summaries(MigrationRun& run) {
  // The session id is the primary key, so a chat has at most one summary row and a newer summary
  // has to replace it. The cascade acts only on connections with foreign keys switched on.
  run.logged(R"(CREATE TABLE IF NOT EXISTS chat_session_summaries (
  session_id TEXT PRIMARY KEY REFERENCES chat_sessions(id) ON DELETE CASCADE,
  up_to_message_id TEXT NOT NULL,
  summary_text TEXT NOT NULL,
  generated_at TEXT NOT NULL DEFAULT (datetime('now'))
))",
             "Migration chat_session_summaries: {}");
}

// message_id may be NULL: such a row belongs to a chat but to no message yet, and
// remove_stale_staged_attachments deletes it by its created_at after 30 days.
void create_chat_attachments(MigrationRun& run) {
  run.logged(R"(CREATE TABLE IF NOT EXISTS chat_attachments (
  id TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES chat_sessions(id) ON DELETE CASCADE,
  message_id TEXT REFERENCES chat_messages(id) ON DELETE CASCADE,
  filename TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  size_bytes INTEGER NOT NULL,
  storage_path TEXT NOT NULL,
  processed_format TEXT NOT NULL DEFAULT 'image',
  estimated_input_tokens INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
))",
             "Migration chat_attachments: {}");
}

void create_workflow_profiles(MigrationRun& run) {
  // The CHECK limits scope to two values, but the table itself accepts a NULL owner under either
  // of them and several active rows in one space.
  run.logged(R"(CREATE TABLE IF NOT EXISTS workflow_profiles (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  scope TEXT NOT NULL CHECK (scope IN ('org', 'user')),
  owner_user_id TEXT REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  profile_json TEXT NOT NULL,
  is_active INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
))",
             "Migration workflow_profiles: {}");
}

// The column order serves lookups by space, by space and scope, or by all three.
void create_workflow_profiles_index(MigrationRun& run) {
  run.logged("CREATE INDEX IF NOT EXISTS idx_workflow_profiles_org ON workflow_profiles(org_id, scope, is_active)",
             "Migration idx_workflow_profiles_org: {}");
}

// These indexes affect only the speed of lookups, so a failure changes no result.
void create_attachment_indexes(MigrationRun& run) {
  run.silent("CREATE INDEX IF NOT EXISTS idx_chat_attachments_message ON chat_attachments(message_id)");
  run.silent("CREATE INDEX IF NOT EXISTS idx_chat_attachments_session ON chat_attachments(session_id)");
}

// This first form makes equipment_key unique across all spaces, so two spaces cannot both hold an
// index for one machine key. It also lacks the stale column, which has to be added before
// copy_root_knowledge_indexes reads it.
void create_system_indexes(MigrationRun& run) {
  run.logged(R"(CREATE TABLE IF NOT EXISTS system_indexes (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  equipment_key TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL,
  content_md TEXT NOT NULL DEFAULT '',
  version INTEGER NOT NULL DEFAULT 1,
  pinned_sections TEXT NOT NULL DEFAULT '[]',
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
))",
             "Migration system_indexes: {}");
}

// Needs investigations.parent_id to exist; without it the statement fails and no line is logged.
void create_case_parent_index(MigrationRun& run) {
  run.silent("CREATE INDEX IF NOT EXISTS idx_investigations_parent ON investigations(parent_id)");
}

void create_link_indexes(MigrationRun& run) {
  // Has to run after remove_duplicate_links, because SQLite refuses a unique index over rows that
  // already repeat a key, and silent would not report that.
  run.silent(
      "CREATE UNIQUE INDEX IF NOT EXISTS idx_kb_links_unique ON kb_links(source_node_id, target_node_id, link_type)");
  run.silent("CREATE INDEX IF NOT EXISTS idx_kb_links_source ON kb_links(source_node_id)");
  // The unique index begins with source_node_id, so it does not help a search by target alone.
  run.silent("CREATE INDEX IF NOT EXISTS idx_kb_links_target ON kb_links(target_node_id)");
}

// Both ends are stored as titles, not node ids, so a row can exist before its target node does. A
// NULL resolved_at marks it as open, and deleting the document removes its rows by cascade.
void create_pending_links(MigrationRun& run) {
  run.logged(R"(CREATE TABLE IF NOT EXISTS pending_kb_links (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  document_id TEXT NOT NULL REFERENCES kb_documents(id) ON DELETE CASCADE,
  source_title TEXT NOT NULL,
  target_title TEXT NOT NULL,
  link_type TEXT NOT NULL,
  section TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  resolved_at TEXT
))",
             "Migration pending_kb_links: {}");
  // A partial index holds open rows only, and SQLite uses it only for queries whose WHERE clause
  // implies resolved_at IS NULL.
  run.silent(
      "CREATE INDEX IF NOT EXISTS idx_pending_links_unresolved ON pending_kb_links(document_id) "
      "WHERE resolved_at IS NULL");
}

// Here org_id has no foreign key, so deleting an organization does not cascade to these rows.
void create_machine_registry(MigrationRun& run) {
  run.logged(R"(CREATE TABLE IF NOT EXISTS equipment_registry (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  equipment_key TEXT NOT NULL,
  display_name TEXT NOT NULL,
  machine_class TEXT,
  aliases TEXT NOT NULL DEFAULT '[]',
  possible_duplicate_of TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
))",
             "Migration equipment_registry: {}");
  // The same pair of columns that backfill_machine_registry tests before it inserts, so one
  // machine key can be registered once in each space.
  run.silent(
      "CREATE UNIQUE INDEX IF NOT EXISTS idx_equipment_registry_key ON equipment_registry(org_id, equipment_key)");
}

// parent_id is plain text without a foreign key: NULL is allowed, and deleting a parent neither
// removes its children nor clears their reference.
void create_spine_slots(MigrationRun& run) {
  run.logged(R"(CREATE TABLE IF NOT EXISTS spine_slots (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  equipment_key TEXT NOT NULL,
  parent_id TEXT,
  title TEXT NOT NULL,
  kind TEXT NOT NULL,
  origin TEXT NOT NULL,
  coverage TEXT NOT NULL DEFAULT 'empty',
  summary TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
))",
             "Migration spine_slots: {}");
  run.silent("CREATE INDEX IF NOT EXISTS idx_spine_slots_equipment ON spine_slots(org_id, equipment_key)");
}

// An entry counts as applied unless the writer stores 0, and the table does not require a
// reject_reason when it does.
void create_spine_ops_log(MigrationRun& run) {
  run.logged(R"(CREATE TABLE IF NOT EXISTS spine_ops_log (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  equipment_key TEXT NOT NULL,
  op TEXT NOT NULL,
  source TEXT NOT NULL,
  applied INTEGER NOT NULL DEFAULT 1,
  reject_reason TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
))",
             "Migration spine_ops_log: {}");
}

// Both columns must already have been added to kb_nodes, otherwise the indexes are silently not
// made.
void create_node_spine_indexes(MigrationRun& run) {
  run.silent("CREATE INDEX IF NOT EXISTS idx_kb_nodes_spine ON kb_nodes(spine_slot_id)");
  run.silent("CREATE INDEX IF NOT EXISTS idx_kb_nodes_supersedes ON kb_nodes(supersedes_id)");
}

// The defaults describe a job at its start: an insert of just id, org_id and equipment_key gives a
// running job in phase 'resolve' at cursor 0 with no cost.
void create_consolidation_jobs(MigrationRun& run) {
  run.logged(R"(CREATE TABLE IF NOT EXISTS consolidation_jobs (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  equipment_key TEXT NOT NULL,
  document_id TEXT,
  phase TEXT NOT NULL DEFAULT 'resolve',
  cursor INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'running',
  stats TEXT NOT NULL DEFAULT '{}',
  cost_usd REAL NOT NULL DEFAULT 0,
  error TEXT,
  started_at TEXT NOT NULL DEFAULT (datetime('now')),
  completed_at TEXT
))",
             "Migration consolidation_jobs: {}");
  // This index is not unique, so it speeds up finding a machine's running jobs but does not stop a
  // second one from being inserted.
  run.silent(
      "CREATE INDEX IF NOT EXISTS idx_consolidation_jobs_running ON consolidation_jobs(org_id, equipment_key) "
      "WHERE status = 'running'");
}

// context_version has no default, so every insert must supply it.
void create_teaching_events(MigrationRun& run) {
  run.logged(R"(CREATE TABLE IF NOT EXISTS teaching_events (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  equipment_key TEXT NOT NULL,
  document_id TEXT,
  node_id TEXT,
  kind TEXT NOT NULL,
  payload TEXT NOT NULL DEFAULT '{}',
  context_version INTEGER NOT NULL,
  created_by TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
))",
             "Migration teaching_events: {}");
  // With created_at last, the events of one machine can be read in time order without a sort.
  run.silent(
      "CREATE INDEX IF NOT EXISTS idx_teaching_events_machine ON teaching_events(org_id, equipment_key, created_at)");
}

// The table's own key leaves out org_id: with ('m1', 'root') stored for one space, the same pair
// is refused for another. Code that relies on one root in each space needs this constraint
// rebuilt, since ALTER TABLE cannot drop it.
void create_knowledge_indexes(MigrationRun& run) {
  run.logged(R"(CREATE TABLE IF NOT EXISTS knowledge_indexes (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  equipment_key TEXT NOT NULL,
  index_key TEXT NOT NULL DEFAULT 'root',
  parent_key TEXT,
  title TEXT NOT NULL DEFAULT '',
  display_name TEXT NOT NULL DEFAULT '',
  content_md TEXT NOT NULL DEFAULT '',
  version INTEGER NOT NULL DEFAULT 1,
  pinned_sections TEXT NOT NULL DEFAULT '[]',
  stale INTEGER NOT NULL DEFAULT 0,
  pending_additions_md TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  UNIQUE(equipment_key, index_key)
))",
             "Migration knowledge_indexes: {}");
}

void create_knowledge_index_machine_index(MigrationRun& run) {
  run.silent("CREATE INDEX IF NOT EXISTS idx_knowledge_indexes_machine ON knowledge_indexes(org_id, equipment_key)");
}

// Run this after fold_duplicate_knowledge_indexes, since remaining duplicates make SQLite refuse
// the index. It adds the key that includes the space but does not lift the narrower one written
// into the table.
void create_knowledge_index_unique_key(MigrationRun& run) {
  run.logged(
      "CREATE UNIQUE INDEX IF NOT EXISTS uq_knowledge_indexes_key ON knowledge_indexes(org_id, equipment_key, "
      "index_key)",
      "Migration knowledge_indexes unique key: {}");
}

}  // namespace zelt::migrations
