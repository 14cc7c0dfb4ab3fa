-- The application database. Runs at every start, before the seed text.
-- Every statement is of the IF NOT EXISTS kind, so running it again changes nothing.
-- Layout rule: each column definition stands on a line of its own, and each table
-- block ends with a line holding only the closing parenthesis and semicolon; the
-- drift repair at start-up reads the column lines in exactly this layout.

-- Spaces, people and the vocabularies of issues and feature requests.

CREATE TABLE IF NOT EXISTS organizations (
  id                 TEXT PRIMARY KEY,
  name               TEXT NOT NULL,
  slug               TEXT NOT NULL UNIQUE,
  settings           TEXT NOT NULL DEFAULT '{}',
  kind               TEXT NOT NULL DEFAULT 'personal',
  created_at         TEXT NOT NULL DEFAULT (datetime('now')),
  name_changed_at    TEXT,
  host_members_at    TEXT,
  host_members_stale INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS space_host_members (
  space_id     TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  login        TEXT NOT NULL,
  display_name TEXT NOT NULL DEFAULT '',
  role         TEXT NOT NULL CHECK (role IN ('owner', 'member', 'reader')),
  PRIMARY KEY (space_id, login)
);

CREATE TABLE IF NOT EXISTS space_host_me (
  space_id   TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  user_id    TEXT NOT NULL,
  login      TEXT NOT NULL,
  role       TEXT CHECK (role IS NULL OR role IN ('owner', 'member', 'reader')),
  checked_at TEXT NOT NULL,
  PRIMARY KEY (space_id, user_id)
);

CREATE TABLE IF NOT EXISTS teams (
  id           TEXT PRIMARY KEY,
  org_id       TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name         TEXT NOT NULL,
  access_scope TEXT NOT NULL DEFAULT '',
  created_at   TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS users (
  id         TEXT PRIMARY KEY,
  team_id    TEXT REFERENCES teams(id) ON DELETE SET NULL,
  org_id     TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name       TEXT NOT NULL,
  email      TEXT NOT NULL,
  role       TEXT NOT NULL DEFAULT 'engineer',
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS space_members (
  space_id     TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  user_id      TEXT NOT NULL,
  role         TEXT NOT NULL DEFAULT 'member' CHECK (role IN ('owner', 'member')),
  display_name TEXT NOT NULL DEFAULT '',
  status       TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'removed')),
  joined_at    TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at   TEXT NOT NULL DEFAULT (datetime('now')),
  github_login TEXT,
  left_at      TEXT,
  PRIMARY KEY (space_id, user_id)
);
CREATE INDEX IF NOT EXISTS idx_space_members_user ON space_members(user_id, status);

-- A leave of one of this computer's own people that a member file brought from
-- another computer, while they are still in the space here: the window asks
-- them once whether to leave here too (answered_at set once it did).
CREATE TABLE IF NOT EXISTS space_leaves_elsewhere (
  space_id    TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  user_id     TEXT NOT NULL,
  left_at     TEXT NOT NULL,
  noticed_at  TEXT NOT NULL,
  answered_at TEXT,
  PRIMARY KEY (space_id, user_id)
);

CREATE TABLE IF NOT EXISTS workflow_definitions (
  id          TEXT PRIMARY KEY,
  org_id      TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  entity_type TEXT NOT NULL,
  name        TEXT NOT NULL,
  description TEXT,
  is_default  INTEGER NOT NULL DEFAULT 0,
  created_at  TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS workflow_steps (
  id          TEXT PRIMARY KEY,
  workflow_id TEXT NOT NULL REFERENCES workflow_definitions(id) ON DELETE CASCADE,
  name        TEXT NOT NULL,
  slug        TEXT NOT NULL,
  status      TEXT NOT NULL,
  color       TEXT,
  sort_order  INTEGER NOT NULL DEFAULT 0,
  is_initial  INTEGER NOT NULL DEFAULT 0,
  is_terminal INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS workflow_transitions (
  id           TEXT PRIMARY KEY,
  workflow_id  TEXT NOT NULL REFERENCES workflow_definitions(id) ON DELETE CASCADE,
  from_step_id TEXT REFERENCES workflow_steps(id),
  to_step_id   TEXT NOT NULL REFERENCES workflow_steps(id),
  label        TEXT
);

CREATE TABLE IF NOT EXISTS labels (
  id          TEXT PRIMARY KEY,
  org_id      TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  entity_type TEXT NOT NULL DEFAULT 'both',
  name        TEXT NOT NULL,
  color       TEXT NOT NULL DEFAULT '#6b7280',
  group_name  TEXT,
  created_at  TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS categories (
  id          TEXT PRIMARY KEY,
  org_id      TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  entity_type TEXT NOT NULL,
  name        TEXT NOT NULL,
  description TEXT,
  sort_order  INTEGER NOT NULL DEFAULT 0,
  created_at  TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS severities (
  id          TEXT PRIMARY KEY,
  org_id      TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name        TEXT NOT NULL,
  level       INTEGER NOT NULL,
  color       TEXT NOT NULL,
  description TEXT,
  sla_hours   INTEGER
);

-- Equipment ontology, vendors, equipment and issues.

CREATE TABLE IF NOT EXISTS ontology_nodes (
  id            TEXT PRIMARY KEY,
  org_id        TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  parent_id     TEXT,
  name          TEXT NOT NULL,
  node_type     TEXT NOT NULL,
  ontology_type TEXT NOT NULL DEFAULT 'equipment',
  depth         INTEGER NOT NULL DEFAULT 0,
  description   TEXT,
  metadata      TEXT NOT NULL DEFAULT '{}',
  sort_order    INTEGER NOT NULL DEFAULT 0,
  created_at    TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at    TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS vendors (
  id            TEXT PRIMARY KEY,
  org_id        TEXT REFERENCES organizations(id) ON DELETE CASCADE,
  name          TEXT NOT NULL,
  contact_info  TEXT NOT NULL DEFAULT '{}',
  metadata      TEXT NOT NULL DEFAULT '{}',
  contact_name  TEXT,
  contact_email TEXT,
  website       TEXT,
  created_at    TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS equipment_models (
  id               TEXT PRIMARY KEY,
  vendor_id        TEXT NOT NULL REFERENCES vendors(id),
  ontology_node_id TEXT REFERENCES ontology_nodes(id) ON DELETE SET NULL,
  name             TEXT NOT NULL,
  model_number     TEXT,
  model_code       TEXT,
  category         TEXT,
  generation       TEXT,
  metadata         TEXT NOT NULL DEFAULT '{}',
  created_at       TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS equipment_instances (
  id            TEXT PRIMARY KEY,
  model_id      TEXT NOT NULL REFERENCES equipment_models(id),
  org_id        TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  tool_id       TEXT,
  serial_number TEXT,
  location      TEXT,
  status        TEXT NOT NULL DEFAULT 'active',
  metadata      TEXT NOT NULL DEFAULT '{}',
  installed_at  TEXT,
  created_at    TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS issues (
  id                     TEXT PRIMARY KEY,
  org_id                 TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  team_id                TEXT REFERENCES teams(id) ON DELETE SET NULL,
  title                  TEXT NOT NULL,
  description            TEXT NOT NULL DEFAULT '',
  status                 TEXT NOT NULL DEFAULT 'open',
  severity               TEXT NOT NULL DEFAULT 'medium',
  category_id            TEXT REFERENCES categories(id) ON DELETE SET NULL,
  ontology_node_id       TEXT REFERENCES ontology_nodes(id) ON DELETE SET NULL,
  equipment_instance_id  TEXT REFERENCES equipment_instances(id) ON DELETE SET NULL,
  assignee_id            TEXT REFERENCES users(id) ON DELETE SET NULL,
  reporter_id            TEXT NOT NULL REFERENCES users(id),
  workflow_id            TEXT REFERENCES workflow_definitions(id) ON DELETE SET NULL,
  ai_enrichment          TEXT,
  ai_suggested_severity  TEXT,
  ai_suggested_category  TEXT,
  ai_affected_components TEXT,
  resolution_root_cause  TEXT,
  resolution_steps       TEXT,
  resolution_outcome     TEXT,
  resolution_prevention  TEXT,
  resolved_at            TEXT,
  closed_at              TEXT,
  created_at             TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at             TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS issue_labels (
  issue_id TEXT NOT NULL REFERENCES issues(id) ON DELETE CASCADE,
  label_id TEXT NOT NULL REFERENCES labels(id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS status_logs (
  id          TEXT PRIMARY KEY,
  entity_type TEXT NOT NULL,
  entity_id   TEXT NOT NULL,
  from_status TEXT,
  to_status   TEXT NOT NULL,
  changed_by  TEXT NOT NULL REFERENCES users(id),
  note        TEXT,
  created_at  TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS issue_embeddings (
  id         TEXT PRIMARY KEY,
  issue_id   TEXT NOT NULL UNIQUE REFERENCES issues(id) ON DELETE CASCADE,
  embedding  BLOB NOT NULL,
  chunk_text TEXT NOT NULL,
  model      TEXT NOT NULL DEFAULT 'local-hash-384',
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS equipment_events (
  id                    TEXT PRIMARY KEY,
  equipment_instance_id TEXT NOT NULL REFERENCES equipment_instances(id) ON DELETE CASCADE,
  event_type            TEXT NOT NULL,
  event_code            TEXT,
  raw_data              TEXT,
  occurred_at           TEXT NOT NULL,
  issue_id              TEXT REFERENCES issues(id) ON DELETE SET NULL,
  created_at            TEXT NOT NULL DEFAULT (datetime('now'))
);

-- Knowledge base: documents, nodes, extraction jobs, embeddings, links and reviews.

CREATE TABLE IF NOT EXISTS kb_documents (
  id                           TEXT PRIMARY KEY,
  org_id                       TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  filename                     TEXT NOT NULL,
  original_name                TEXT NOT NULL,
  mime_type                    TEXT NOT NULL,
  file_path                    TEXT NOT NULL,
  file_size                    INTEGER NOT NULL,
  file_hash                    TEXT,
  doc_kind                     TEXT,
  page_count                   INTEGER,
  structure_map                TEXT,
  skim_summary                 TEXT,
  skim_model                   TEXT,
  extraction_state             TEXT NOT NULL DEFAULT 'none',
  deep_read_ranges             TEXT NOT NULL DEFAULT '[]',
  equipment_key                TEXT,
  skim_cache                   TEXT,
  status                       TEXT NOT NULL DEFAULT 'uploaded',
  document_type                TEXT,
  ai_classification_confidence REAL,
  ontology_node_id             TEXT REFERENCES ontology_nodes(id) ON DELETE SET NULL,
  uploaded_by                  TEXT NOT NULL REFERENCES users(id),
  added_by                     TEXT,
  changed_by                   TEXT,
  created_at                   TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at                   TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS kb_nodes (
  id                        TEXT PRIMARY KEY,
  org_id                    TEXT REFERENCES organizations(id) ON DELETE CASCADE,
  document_id               TEXT REFERENCES kb_documents(id) ON DELETE CASCADE,
  issue_id                  TEXT,
  source_page_start         INTEGER,
  source_page_end           INTEGER,
  source_section            TEXT,
  parent_id                 TEXT,
  sort_order                INTEGER NOT NULL DEFAULT 0,
  ontology_node_id          TEXT REFERENCES ontology_nodes(id) ON DELETE SET NULL,
  document_ontology_node_id TEXT REFERENCES ontology_nodes(id) ON DELETE SET NULL,
  source                    TEXT NOT NULL DEFAULT 'document_extraction',
  node_type                 TEXT NOT NULL,
  title                     TEXT NOT NULL,
  content                   TEXT NOT NULL,
  content_format            TEXT NOT NULL DEFAULT 'markdown',
  metadata                  TEXT NOT NULL DEFAULT '{}',
  confidence                REAL NOT NULL DEFAULT 0.8,
  status                    TEXT NOT NULL DEFAULT 'pending_review',
  reviewed_by               TEXT REFERENCES users(id),
  reviewed_at               TEXT,
  added_by                  TEXT,
  changed_by                TEXT,
  version                   INTEGER NOT NULL DEFAULT 1,
  verified_by_user          INTEGER NOT NULL DEFAULT 0,
  last_taught_at            TEXT,
  spine_slot_id             TEXT,
  consolidated_at           TEXT,
  merged_into               TEXT,
  aliases                   TEXT NOT NULL DEFAULT '[]',
  taught_version            INTEGER NOT NULL DEFAULT 0,
  supersedes_id             TEXT,
  created_at                TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at                TEXT NOT NULL DEFAULT (datetime('now'))
);
-- idx_kb_nodes_supersedes is made by the migrations: an older kb_nodes gets its
-- supersedes_id column from the drift repair, which runs after this text.

CREATE TABLE IF NOT EXISTS kb_extraction_jobs (
  id              TEXT PRIMARY KEY,
  org_id          TEXT REFERENCES organizations(id) ON DELETE CASCADE,
  document_id     TEXT NOT NULL REFERENCES kb_documents(id) ON DELETE CASCADE,
  triggered_by    TEXT REFERENCES users(id),
  status          TEXT NOT NULL DEFAULT 'queued',
  progress        REAL NOT NULL DEFAULT 0,
  current_section TEXT,
  error_message   TEXT,
  nodes_extracted INTEGER NOT NULL DEFAULT 0,
  nodes_approved  INTEGER NOT NULL DEFAULT 0,
  nodes_rejected  INTEGER NOT NULL DEFAULT 0,
  nodes_pending   INTEGER NOT NULL DEFAULT 0,
  estimated_cost  TEXT,
  actual_cost     TEXT,
  started_at      TEXT,
  completed_at    TEXT,
  created_at      TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS kb_embeddings (
  id          TEXT PRIMARY KEY,
  node_id     TEXT NOT NULL UNIQUE REFERENCES kb_nodes(id) ON DELETE CASCADE,
  embedding   BLOB NOT NULL,
  chunk_text  TEXT NOT NULL,
  chunk_index INTEGER NOT NULL DEFAULT 0,
  model       TEXT NOT NULL DEFAULT 'local-hash-384',
  created_at  TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS kb_links (
  id                 TEXT PRIMARY KEY,
  source_node_id     TEXT NOT NULL REFERENCES kb_nodes(id) ON DELETE CASCADE,
  target_node_id     TEXT NOT NULL REFERENCES kb_nodes(id) ON DELETE CASCADE,
  link_type          TEXT NOT NULL,
  ai_suggested       INTEGER NOT NULL DEFAULT 1,
  confirmed_by       TEXT REFERENCES users(id),
  description        TEXT,
  source_document_id TEXT,
  source_page        INTEGER,
  created_at         TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS kb_reviews (
  id          TEXT PRIMARY KEY,
  node_id     TEXT NOT NULL REFERENCES kb_nodes(id) ON DELETE CASCADE,
  reviewer_id TEXT NOT NULL REFERENCES users(id),
  action      TEXT NOT NULL,
  edit_diff   TEXT,
  notes       TEXT,
  created_at  TEXT NOT NULL DEFAULT (datetime('now'))
);

-- Feature requests, comments, attachments and the audit of model calls.

CREATE TABLE IF NOT EXISTS feature_requests (
  id                      TEXT PRIMARY KEY,
  org_id                  TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  title                   TEXT NOT NULL,
  status                  TEXT NOT NULL DEFAULT 'draft',
  priority                TEXT NOT NULL DEFAULT 'medium',
  category_id             TEXT REFERENCES categories(id) ON DELETE SET NULL,
  vendor_id               TEXT REFERENCES vendors(id) ON DELETE SET NULL,
  problem_statement       TEXT,
  technical_justification TEXT,
  proposed_solution       TEXT,
  business_impact         TEXT,
  supporting_evidence     TEXT,
  citations               TEXT,
  ai_draft_snapshot       TEXT,
  edit_ratio              REAL,
  time_to_first_edit_ms   INTEGER,
  vendor_response         TEXT,
  vendor_committed_date   TEXT,
  vendor_delivered_date   TEXT,
  validation_status       TEXT,
  validation_notes        TEXT,
  created_by              TEXT NOT NULL REFERENCES users(id),
  created_at              TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at              TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS fr_labels (
  fr_id    TEXT NOT NULL REFERENCES feature_requests(id) ON DELETE CASCADE,
  label_id TEXT NOT NULL REFERENCES labels(id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS issue_feature_request_links (
  issue_id   TEXT NOT NULL REFERENCES issues(id) ON DELETE CASCADE,
  fr_id      TEXT NOT NULL REFERENCES feature_requests(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS comments (
  id              TEXT PRIMARY KEY,
  entity_type     TEXT NOT NULL,
  entity_id       TEXT NOT NULL,
  author_id       TEXT NOT NULL REFERENCES users(id),
  content         TEXT NOT NULL,
  is_ai_generated INTEGER NOT NULL DEFAULT 0,
  metadata        TEXT NOT NULL DEFAULT '{}',
  created_at      TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at      TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS attachments (
  id          TEXT PRIMARY KEY,
  entity_type TEXT NOT NULL,
  entity_id   TEXT NOT NULL,
  filename    TEXT NOT NULL,
  file_path   TEXT NOT NULL,
  mime_type   TEXT NOT NULL,
  file_size   INTEGER NOT NULL,
  uploaded_by TEXT NOT NULL REFERENCES users(id),
  created_at  TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS ai_audit_log (
  id                TEXT PRIMARY KEY,
  org_id            TEXT REFERENCES organizations(id) ON DELETE CASCADE,
  user_id           TEXT REFERENCES users(id),
  entity_type       TEXT NOT NULL,
  entity_id         TEXT NOT NULL,
  operation         TEXT NOT NULL,
  model             TEXT NOT NULL,
  input_summary     TEXT,
  output_summary    TEXT,
  prompt_tokens     INTEGER,
  completion_tokens INTEGER,
  latency_ms        INTEGER,
  cache_hit         INTEGER NOT NULL DEFAULT 0,
  created_at        TEXT NOT NULL DEFAULT (datetime('now'))
);

-- Local-only tables: the workspace search chunks and failed lookups of the agent.

CREATE TABLE IF NOT EXISTS workspace_chunks (
  id          TEXT PRIMARY KEY,
  org_id      TEXT NOT NULL,
  path        TEXT NOT NULL,
  chunk_index INTEGER NOT NULL,
  heading     TEXT NOT NULL DEFAULT '',
  text        TEXT NOT NULL,
  file_mtime  TEXT NOT NULL,
  file_size   INTEGER NOT NULL,
  embedding   BLOB
);
CREATE INDEX IF NOT EXISTS idx_workspace_chunks_path ON workspace_chunks(org_id, path);

CREATE TABLE IF NOT EXISTS lookup_misses (
  id         TEXT PRIMARY KEY,
  org_id     TEXT NOT NULL,
  tool       TEXT NOT NULL,
  asked      TEXT NOT NULL,
  kind       TEXT NOT NULL CHECK (kind IN ('miss', 'empty', 'error')),
  message    TEXT,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX IF NOT EXISTS idx_lookup_misses_org ON lookup_misses(org_id, created_at);

-- Investigations and conversations with the assistant.

CREATE TABLE IF NOT EXISTS investigations (
  id                    TEXT PRIMARY KEY,
  org_id                TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  title                 TEXT NOT NULL,
  status                TEXT NOT NULL DEFAULT 'active',
  hypothesis            TEXT,
  confidence            REAL,
  reasoning_chain       TEXT,
  evidence              TEXT,
  suggested_steps       TEXT,
  outcome               TEXT,
  outcome_notes         TEXT,
  custom_sections       TEXT,
  gate_log              TEXT NOT NULL DEFAULT '[]',
  header                TEXT NOT NULL DEFAULT '{}',
  calibration           TEXT,
  triggered_by          TEXT NOT NULL DEFAULT 'user',
  equipment_instance_id TEXT REFERENCES equipment_instances(id),
  created_by            TEXT NOT NULL REFERENCES users(id),
  added_by              TEXT,
  changed_by            TEXT,
  created_at            TEXT NOT NULL DEFAULT (datetime('now')),
  concluded_at          TEXT,
  updated_at            TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS investigation_links (
  investigation_id TEXT NOT NULL REFERENCES investigations(id) ON DELETE CASCADE,
  entity_type      TEXT NOT NULL,
  entity_id        TEXT NOT NULL,
  link_role        TEXT NOT NULL,
  PRIMARY KEY (investigation_id, entity_type, entity_id)
);

CREATE TABLE IF NOT EXISTS chat_sessions (
  id                 TEXT PRIMARY KEY,
  user_id            TEXT NOT NULL REFERENCES users(id),
  org_id             TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  title              TEXT,
  total_cost         REAL NOT NULL DEFAULT 0,
  tool_calls         INTEGER NOT NULL DEFAULT 0,
  model_mode         TEXT NOT NULL DEFAULT 'standard',
  recap              TEXT,
  recap_dismissed_at TEXT,
  pinned_results     TEXT NOT NULL DEFAULT '[]',
  frame              TEXT NOT NULL DEFAULT '',
  space_id           TEXT,
  created_at         TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at         TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS chat_messages (
  id                    TEXT PRIMARY KEY,
  session_id            TEXT NOT NULL REFERENCES chat_sessions(id) ON DELETE CASCADE,
  role                  TEXT NOT NULL,
  content               TEXT NOT NULL,
  tool_calls            TEXT,
  tool_results          TEXT,
  citations             TEXT,
  cost                  REAL NOT NULL DEFAULT 0,
  input_tokens          INTEGER,
  output_tokens         INTEGER,
  cache_read_tokens     INTEGER,
  cache_creation_tokens INTEGER,
  model                 TEXT,
  created_at            TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS chat_attachments (
  id                     TEXT PRIMARY KEY,
  session_id             TEXT NOT NULL REFERENCES chat_sessions(id) ON DELETE CASCADE,
  message_id             TEXT REFERENCES chat_messages(id) ON DELETE CASCADE,
  filename               TEXT NOT NULL,
  mime_type              TEXT NOT NULL,
  size_bytes             INTEGER NOT NULL,
  storage_path           TEXT NOT NULL,
  processed_format       TEXT NOT NULL DEFAULT 'image',
  extraction_status      TEXT NOT NULL DEFAULT 'ready',
  processed_payload      TEXT,
  extraction_error       TEXT,
  estimated_input_tokens INTEGER NOT NULL DEFAULT 0,
  created_at             TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_chat_attachments_message ON chat_attachments(message_id);
CREATE INDEX IF NOT EXISTS idx_chat_attachments_session ON chat_attachments(session_id);

CREATE TABLE IF NOT EXISTS chat_session_summaries (
  session_id       TEXT PRIMARY KEY REFERENCES chat_sessions(id) ON DELETE CASCADE,
  up_to_message_id TEXT NOT NULL,
  summary_text     TEXT NOT NULL,
  generated_at     TEXT NOT NULL DEFAULT (datetime('now'))
);

-- Local sign-in sessions, the audit trail, generated understanding files and workflow profiles.

CREATE TABLE IF NOT EXISTS sessions (
  id         TEXT PRIMARY KEY,
  user_id    TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token      TEXT NOT NULL UNIQUE,
  expires_at TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS audit_log (
  id          TEXT PRIMARY KEY,
  org_id      TEXT REFERENCES organizations(id),
  user_id     TEXT REFERENCES users(id),
  entity_type TEXT NOT NULL,
  entity_id   TEXT NOT NULL,
  action      TEXT NOT NULL,
  diff        TEXT,
  created_at  TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS inferred_files (
  id              TEXT PRIMARY KEY,
  org_id          TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  equipment_id    TEXT NOT NULL REFERENCES ontology_nodes(id),
  file_path       TEXT NOT NULL,
  title           TEXT NOT NULL,
  scope_level     TEXT NOT NULL CHECK (scope_level IN ('overview', 'subsystem', 'interaction', 'chain', 'detail')),
  content         TEXT NOT NULL,
  token_count     INTEGER NOT NULL DEFAULT 0,
  references_to   TEXT NOT NULL DEFAULT '[]',
  source_node_ids TEXT NOT NULL DEFAULT '[]',
  auto_generated  INTEGER NOT NULL DEFAULT 1,
  approved_by     TEXT REFERENCES users(id),
  approved_at     TEXT,
  created_at      TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at      TEXT NOT NULL DEFAULT (datetime('now')),
  UNIQUE (equipment_id, file_path)
);

CREATE TABLE IF NOT EXISTS workflow_profiles (
  id            TEXT PRIMARY KEY,
  org_id        TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  scope         TEXT NOT NULL CHECK (scope IN ('org', 'user')),
  owner_user_id TEXT REFERENCES users(id) ON DELETE CASCADE,
  name          TEXT NOT NULL,
  profile_json  TEXT NOT NULL,
  is_active     INTEGER NOT NULL DEFAULT 0,
  created_at    TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at    TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_workflow_profiles_org ON workflow_profiles(org_id, scope, is_active);

-- Machine model and teaching.

CREATE TABLE IF NOT EXISTS equipment_registry (
  id                    TEXT PRIMARY KEY,
  org_id                TEXT NOT NULL,
  equipment_key         TEXT NOT NULL,
  display_name          TEXT NOT NULL,
  machine_class         TEXT,
  aliases               TEXT NOT NULL DEFAULT '[]',
  possible_duplicate_of TEXT,
  created_at            TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at            TEXT NOT NULL DEFAULT (datetime('now')),
  taught_version        INTEGER NOT NULL DEFAULT 0,
  parent_key            TEXT
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_equipment_registry_key ON equipment_registry(org_id, equipment_key);

CREATE TABLE IF NOT EXISTS spine_slots (
  id            TEXT PRIMARY KEY,
  org_id        TEXT NOT NULL,
  equipment_key TEXT NOT NULL,
  parent_id     TEXT,
  title         TEXT NOT NULL,
  kind          TEXT NOT NULL,
  origin        TEXT NOT NULL,
  coverage      TEXT NOT NULL DEFAULT 'empty',
  summary       TEXT,
  sort_order    INTEGER NOT NULL DEFAULT 0,
  created_at    TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at    TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_spine_slots_equipment ON spine_slots(org_id, equipment_key);

CREATE TABLE IF NOT EXISTS spine_ops_log (
  id            TEXT PRIMARY KEY,
  org_id        TEXT NOT NULL,
  equipment_key TEXT NOT NULL,
  op            TEXT NOT NULL,
  source        TEXT NOT NULL,
  applied       INTEGER NOT NULL DEFAULT 1,
  reject_reason TEXT,
  created_at    TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS pending_kb_links (
  id           TEXT PRIMARY KEY,
  org_id       TEXT NOT NULL,
  document_id  TEXT NOT NULL,
  source_title TEXT NOT NULL,
  target_title TEXT NOT NULL,
  link_type    TEXT NOT NULL,
  section      TEXT,
  created_at   TEXT NOT NULL DEFAULT (datetime('now')),
  resolved_at  TEXT
);

CREATE TABLE IF NOT EXISTS knowledge_indexes (
  id                   TEXT PRIMARY KEY,
  org_id               TEXT NOT NULL,
  equipment_key        TEXT NOT NULL,
  index_key            TEXT NOT NULL,
  parent_key           TEXT,
  title                TEXT NOT NULL,
  display_name         TEXT NOT NULL,
  content_md           TEXT NOT NULL DEFAULT '',
  version              INTEGER NOT NULL DEFAULT 1,
  pinned_sections      TEXT NOT NULL DEFAULT '[]',
  stale                INTEGER NOT NULL DEFAULT 0,
  pending_additions_md TEXT,
  updated_at           TEXT NOT NULL DEFAULT (datetime('now')),
  created_at           TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS system_indexes (
  id              TEXT PRIMARY KEY,
  org_id          TEXT NOT NULL,
  equipment_key   TEXT NOT NULL,
  display_name    TEXT NOT NULL,
  content_md      TEXT NOT NULL DEFAULT '',
  version         INTEGER NOT NULL DEFAULT 1,
  pinned_sections TEXT NOT NULL DEFAULT '[]',
  updated_at      TEXT NOT NULL DEFAULT (datetime('now')),
  created_at      TEXT NOT NULL DEFAULT (datetime('now')),
  stale           INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS teaching_events (
  id              TEXT PRIMARY KEY,
  org_id          TEXT NOT NULL,
  equipment_key   TEXT NOT NULL,
  document_id     TEXT,
  node_id         TEXT,
  kind            TEXT NOT NULL,
  payload         TEXT NOT NULL,
  context_version INTEGER NOT NULL DEFAULT 0,
  created_by      TEXT,
  created_at      TEXT NOT NULL DEFAULT (datetime('now'))
);

-- Versions of records and files, and the bookkeeping of the record sync.

CREATE TABLE IF NOT EXISTS versions (
  id         TEXT PRIMARY KEY,
  org_id     TEXT NOT NULL,
  kind       TEXT NOT NULL CHECK (kind IN ('file', 'record')),
  table_name TEXT,
  record_id  TEXT,
  path       TEXT,
  reason     TEXT NOT NULL,
  machine    TEXT,
  content    TEXT NOT NULL,
  size       INTEGER NOT NULL DEFAULT 0,
  taken_at   TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX IF NOT EXISTS idx_versions_file ON versions(org_id, kind, path, taken_at);
CREATE INDEX IF NOT EXISTS idx_versions_record ON versions(org_id, kind, table_name, record_id, taken_at);

CREATE TABLE IF NOT EXISTS sync_tombstones (
  table_name TEXT NOT NULL,
  record_id  TEXT NOT NULL,
  deleted_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  machine_id TEXT,
  carried    INTEGER NOT NULL DEFAULT 0,
  space_id   TEXT,
  PRIMARY KEY (table_name, record_id)
);

CREATE TABLE IF NOT EXISTS deleted_records (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  table_name TEXT NOT NULL,
  record_id  TEXT NOT NULL,
  org_id     TEXT,
  row_json   TEXT NOT NULL,
  machine_id TEXT,
  deleted_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX IF NOT EXISTS idx_deleted_records_space ON deleted_records(org_id, deleted_at);
CREATE INDEX IF NOT EXISTS idx_deleted_records_record ON deleted_records(table_name, record_id);

CREATE TABLE IF NOT EXISTS sync_restores (
  table_name  TEXT NOT NULL,
  record_id   TEXT NOT NULL,
  restored_at TEXT NOT NULL,
  machine_id  TEXT,
  space_id    TEXT,
  PRIMARY KEY (table_name, record_id)
);

CREATE TABLE IF NOT EXISTS deleted_case_chats (
  case_id    TEXT NOT NULL,
  chat_id    TEXT NOT NULL,
  deleted_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX IF NOT EXISTS idx_deleted_case_chats_case ON deleted_case_chats(case_id);

CREATE TABLE IF NOT EXISTS sync_moves (
  table_name TEXT NOT NULL,
  record_id  TEXT NOT NULL,
  from_space TEXT NOT NULL,
  to_space   TEXT NOT NULL,
  space_name TEXT NOT NULL DEFAULT '',
  role       TEXT NOT NULL DEFAULT 'member',
  moved_at   TEXT NOT NULL,
  machine_id TEXT,
  PRIMARY KEY (table_name, record_id)
);

CREATE TABLE IF NOT EXISTS sync_seen (
  table_name TEXT NOT NULL,
  record_id  TEXT NOT NULL,
  ts         TEXT NOT NULL,
  space_id   TEXT,
  PRIMARY KEY (table_name, record_id)
);

CREATE TABLE IF NOT EXISTS sync_conflicts (
  id             TEXT PRIMARY KEY,
  table_name     TEXT NOT NULL,
  record_id      TEXT NOT NULL,
  kept           TEXT NOT NULL CHECK (kept IN ('local', 'remote')),
  local_json     TEXT NOT NULL,
  remote_json    TEXT NOT NULL,
  remote_machine TEXT,
  created_at     TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  resolved_at    TEXT,
  space_id       TEXT,
  fields_json    TEXT
);
CREATE INDEX IF NOT EXISTS idx_sync_conflicts_open ON sync_conflicts(resolved_at, created_at);

CREATE TABLE IF NOT EXISTS sync_log (
  id           TEXT PRIMARY KEY,
  kind         TEXT NOT NULL CHECK (kind IN ('export', 'import', 'sync')),
  path         TEXT,
  peer_machine TEXT,
  report_json  TEXT NOT NULL,
  created_at   TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  space_id     TEXT
);
CREATE INDEX IF NOT EXISTS idx_sync_log_created ON sync_log(created_at);

-- Records that bundles carried, by space: read only to tell which deletions
-- concern a space, apart from the git sync's sync_seen stamps.
CREATE TABLE IF NOT EXISTS sync_bundle_sent (
  table_name TEXT NOT NULL,
  record_id  TEXT NOT NULL,
  space_id   TEXT NOT NULL,
  PRIMARY KEY (table_name, record_id)
);

-- Deletions of synced rows, carried to the other computers by the sync.
CREATE TRIGGER IF NOT EXISTS sync_tomb_kb_documents AFTER DELETE ON kb_documents BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('kb_documents', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_kb_nodes AFTER DELETE ON kb_nodes BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('kb_nodes', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_kb_links AFTER DELETE ON kb_links BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('kb_links', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_kb_embeddings AFTER DELETE ON kb_embeddings BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('kb_embeddings', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_kb_reviews AFTER DELETE ON kb_reviews BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('kb_reviews', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_ontology_nodes AFTER DELETE ON ontology_nodes BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('ontology_nodes', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_inferred_files AFTER DELETE ON inferred_files BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('inferred_files', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_investigations AFTER DELETE ON investigations BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('investigations', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_investigation_links AFTER DELETE ON investigation_links BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('investigation_links', old.investigation_id || '|' || old.entity_type || '|' || old.entity_id || '|' || old.link_role);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_chat_sessions AFTER DELETE ON chat_sessions BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('chat_sessions', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_chat_messages AFTER DELETE ON chat_messages BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('chat_messages', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_chat_attachments AFTER DELETE ON chat_attachments BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('chat_attachments', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_chat_session_summaries AFTER DELETE ON chat_session_summaries BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('chat_session_summaries', old.session_id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_workflow_profiles AFTER DELETE ON workflow_profiles BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('workflow_profiles', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_equipment_registry AFTER DELETE ON equipment_registry BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('equipment_registry', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_spine_slots AFTER DELETE ON spine_slots BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('spine_slots', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_spine_ops_log AFTER DELETE ON spine_ops_log BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('spine_ops_log', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_pending_kb_links AFTER DELETE ON pending_kb_links BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('pending_kb_links', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_knowledge_indexes AFTER DELETE ON knowledge_indexes BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('knowledge_indexes', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_system_indexes AFTER DELETE ON system_indexes BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('system_indexes', old.id);
END;
CREATE TRIGGER IF NOT EXISTS sync_tomb_teaching_events AFTER DELETE ON teaching_events BEGIN
  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('teaching_events', old.id);
END;
