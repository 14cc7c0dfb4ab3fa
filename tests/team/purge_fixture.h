/*
 * Fills a test database so that removing one team's data can be checked for both what goes and
 * what stays. The constructor adds only the two spaces; a test then calls the add methods it
 * needs. The traces of team A count on its rows being there as well, since one of them is claimed
 * through a case that add_team_a_rows inserts. The reading helpers and the queries at the end turn
 * tables into values a test can compare before and after.
 */
#pragma once
// A set-up database (schema, triggers, the seeded personal space org-1) with two
// team spaces: team A, whose rows reach every synced table, and team B, which
// like the personal space has sync traces of its own that a purge of team A
// must leave exactly as they were.
#include <string>
#include <vector>

#include "core/db/slot.h"
#include "support/test_core.h"

namespace zelt::team::testing_purge {

// The SQL below spells both ids out again inside raw strings, where a constant cannot reach.
// Change an id here and each of its copies must change too, the one in the "workspace@" seen mark
// included.
inline constexpr const char* kTeamA = "6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f";
inline constexpr const char* kTeamB = "0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f";

// Made to be derived from as well as used directly: a derived fixture's constructor runs after
// this one, so it finds the schema and both teams in place.
struct PurgeDb {
  PurgeDb() {
    t.setup();
    sql(R"sql(
      INSERT INTO organizations (id, name, slug, kind) VALUES
        ('6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'Team A', 'team-a', 'team'),
        ('0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f', 'Team B', 'team-b', 'team');
    )sql");
  }

  // Rows in every table team A's filters reach.
  void add_team_a_rows() {
    // Parents come before the rows that name them: doc-a before na-1, ca-1 before sa-1. Links,
    // embeddings, reviews, messages, attachments and summaries are inserted without an org_id, so
    // they belong to team A only through a node, a case or a chat. For example, aa-1 leads to
    // sa-1, whose org_id is team A's. na-2 has no document, so it can be found by its org_id but
    // not through doc-a.
    sql(R"sql(
      INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by)
        VALUES ('doc-a', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'a.pdf', 'a.pdf', 'application/pdf', 'a.pdf', 1,
                'user-1');
      INSERT INTO ontology_nodes (id, org_id, name, node_type)
        VALUES ('on-a', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'Pump', 'equipment');
      INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content) VALUES
        ('na-1', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'doc-a', 'fact', 'A1', ''),
        ('na-2', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', NULL, 'fact', 'A2', '');
      INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES ('la-1', 'na-1', 'na-2', 'related');
      INSERT INTO kb_embeddings (id, node_id, embedding, chunk_text) VALUES ('ea-1', 'na-1', x'00ff', 'chunk');
      INSERT INTO kb_reviews (id, node_id, reviewer_id, action) VALUES ('ra-1', 'na-1', 'user-1', 'approve');
      INSERT INTO pending_kb_links (id, org_id, document_id, source_title, target_title, link_type)
        VALUES ('pa-1', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'doc-a', 'A1', 'Elsewhere', 'related');
      INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name)
        VALUES ('ki-a', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'pump', 'faults', 'Faults', 'Faults');
      INSERT INTO system_indexes (id, org_id, equipment_key, display_name)
        VALUES ('si-a', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'pump', 'Pump');
      INSERT INTO spine_slots (id, org_id, equipment_key, title, kind, origin)
        VALUES ('ss-a', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'pump', 'Motor', 'subsystem', 'taught');
      INSERT INTO spine_ops_log (id, org_id, equipment_key, op, source)
        VALUES ('so-a', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'pump', 'add', 'user');
      INSERT INTO equipment_registry (id, org_id, equipment_key, display_name)
        VALUES ('er-a', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'pump', 'Pump');
      INSERT INTO inferred_files (id, org_id, equipment_id, file_path, title, scope_level, content)
        VALUES ('if-a', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'on-a', 'overview.md', 'Overview', 'overview', '');
      INSERT INTO teaching_events (id, org_id, equipment_key, kind, payload)
        VALUES ('te-a', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'pump', 'taught', '{}');
      INSERT INTO investigations (id, org_id, title, created_by)
        VALUES ('ca-1', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'Leak', 'user-1');
      INSERT INTO investigation_links (investigation_id, entity_type, entity_id, link_role)
        VALUES ('ca-1', 'kb_nodes', 'na-1', 'evidence');
      INSERT INTO chat_sessions (id, user_id, org_id, investigation_id)
        VALUES ('sa-1', 'user-1', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'ca-1');
      INSERT INTO chat_messages (id, session_id, role, content) VALUES ('ma-1', 'sa-1', 'user', 'Hello');
      INSERT INTO chat_attachments (id, session_id, message_id, filename, mime_type, size_bytes, storage_path)
        VALUES ('aa-1', 'sa-1', 'ma-1', 'p.png', 'image/png', 1, 'p.png');
      INSERT INTO chat_session_summaries (session_id, up_to_message_id, summary_text) VALUES ('sa-1', 'ma-1', 'Hi');
      INSERT INTO workflow_profiles (id, org_id, scope, name, profile_json)
        VALUES ('wa-1', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'org', 'Default', '{}');
    )sql");
  }

  // Team A's own sync bookkeeping: a tombstone with its space id, one claimed
  // through its seen marks, case-link ones claimed through a present case and a
  // seen case, seen marks (the workspace's included) and a conflict.
  void add_team_a_traces() {
    // A case link's record id joins its four columns with "|", so the case is the part before the
    // first bar. "ca-1|kb_nodes|old|evidence" leads to ca-1, a row of add_team_a_rows;
    // "ca-seen|kb_nodes|old|evidence" leads to a case that has no row, only the seen mark inserted
    // below. gone-a2 likewise has no space id of its own and is tied to team A by its seen mark
    // alone.
    sql(R"sql(
      INSERT INTO sync_tombstones (table_name, record_id, deleted_at, space_id) VALUES
        ('kb_nodes', 'gone-a1', '2026-01-02T00:00:00.000Z', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f'),
        ('kb_documents', 'gone-a2', '2026-01-02T00:00:00.000Z', NULL),
        ('investigation_links', 'ca-1|kb_nodes|old|evidence', '2026-01-02T00:00:00.000Z', NULL),
        ('investigation_links', 'ca-seen|kb_nodes|old|evidence', '2026-01-02T00:00:00.000Z', NULL);
      INSERT INTO sync_seen (table_name, record_id, ts, space_id) VALUES
        ('kb_documents', 'gone-a2', '2026-01-01T00:00:00.000Z', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f'),
        ('kb_nodes', 'na-1', '2026-01-01T00:00:00.000Z', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f'),
        ('investigations', 'ca-seen', '2026-01-01T00:00:00.000Z', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f'),
        ('chat_sessions', 'sa-1', '2026-01-01T00:00:00.000Z', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f'),
        ('workspace@6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f', 'notes/a.md', '1|abc',
         '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f');
      INSERT INTO sync_conflicts (id, table_name, record_id, kept, local_json, remote_json, space_id)
        VALUES ('cf-a', 'kb_nodes', 'na-1', 'local', '{}', '{}', '6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f');
    )sql");
  }

  // Rows and traces of team B and of the personal space, none of which a purge
  // of team A may touch.
  void add_other_spaces() {
    // Several tombstones here have a NULL space_id like some of team A's, so a purge that took
    // every such row would be caught. gone-b2 is team B's by its seen mark and the cb-1 link by
    // its case, while gone-p1 has nothing that ties it to a team. gone-b1 and gone-p2 also hold a
    // machine_id and carried = 1, values that would show if a row were rewritten without them.
    sql(R"sql(
      INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES
        ('nb-1', '0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f', 'fact', 'B1', ''),
        ('np-1', 'org-1', 'fact', 'P1', ''), ('np-free', NULL, 'fact', 'Free', '');
      INSERT INTO kb_links (id, source_node_id, target_node_id, link_type)
        VALUES ('lp-1', 'np-1', 'np-free', 'related');
      INSERT INTO investigations (id, org_id, title, created_by)
        VALUES ('cb-1', '0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f', 'B case', 'user-1');
      INSERT INTO chat_sessions (id, user_id, org_id) VALUES ('sb-1', 'user-1', '0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f');
      INSERT INTO sync_tombstones (table_name, record_id, deleted_at, machine_id, carried, space_id) VALUES
        ('kb_nodes', 'gone-b1', '2026-01-03T00:00:00.000Z', 'm-b', 1, '0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f'),
        ('kb_nodes', 'gone-b2', '2026-01-03T00:00:00.000Z', NULL, 0, NULL),
        ('investigation_links', 'cb-1|kb_nodes|old|evidence', '2026-01-03T00:00:00.000Z', NULL, 0, NULL),
        ('kb_nodes', 'gone-p1', '2026-01-04T00:00:00.000Z', NULL, 0, NULL),
        ('chat_sessions', 'gone-p2', '2026-01-04T00:00:00.000Z', 'm-p', 1, 'org-1');
      INSERT INTO sync_seen (table_name, record_id, ts, space_id) VALUES
        ('kb_nodes', 'gone-b2', '2026-01-01T00:00:00.000Z', '0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f'),
        ('kb_nodes', 'nb-1', '2026-01-01T00:00:00.000Z', '0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f'),
        ('kb_nodes', 'np-1', '2026-01-01T00:00:00.000Z', NULL),
        ('workspace@0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f', 'b.md', '1|abc', '0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f'),
        ('workspace', 'p.md', '1|abc', NULL);
      INSERT INTO sync_conflicts (id, table_name, record_id, kept, local_json, remote_json, space_id) VALUES
        ('cf-b', 'kb_nodes', 'nb-1', 'local', '{}', '{}', '0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f'),
        ('cf-p', 'kb_nodes', 'np-1', 'remote', '{}', '{}', NULL);
      INSERT INTO deleted_records (table_name, record_id, org_id, row_json) VALUES
        ('kb_nodes', 'gone-b1', '0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f', '{"id":"gone-b1"}'),
        ('investigations', 'gone-pc', 'org-1', '{"id":"gone-pc"}');
      INSERT INTO deleted_case_chats (case_id, chat_id) VALUES ('gone-pc', 'sp-old');
    )sql");
  }

  // Takes several statements in one text, as the inserts above need.
  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  std::int64_t count(const std::string& text) {
    // A count is never negative, so -1 tells a query that gave no value apart from one that
    // counted nothing.
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_int(text).value_or(-1); });
  }
  // Every row of the query, its columns joined with "|" (NULL as "-").
  std::vector<std::string> rows(const std::string& text) {
    std::vector<std::string> out;
    db::with_database(t->database(), [&](db::Connection& c) {
      c.for_each(text, {}, [&](db::Statement& row) {
        std::string line;
        for (int i = 0; i < row.column_count(); ++i) {
          if (i) line += '|';
          // With kAllTombstones, gone-b2 reads "kb_nodes|gone-b2|2026-01-03T00:00:00.000Z|-|0|-".
          // An empty text adds nothing between its bars, so it stays distinct from NULL.
          line += row.is_null(i) ? "-" : row.text(i);
        }
        out.push_back(line);
      });
    });
    return out;
  }
  // The rows of a temporary table; 0 when the table does not exist.
  std::int64_t temp_rows(const std::string& table) {
    // Selecting from a missing table is an error in SQLite, so its existence is checked first.
    // Temporary tables belong to one connection, so only those made on the connection used here
    // are found.
    if (count("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = '" + table + "'") == 0) return 0;
    return count("SELECT count(*) FROM temp." + table);
  }
  // Hands on whatever f returns, by value, since a plain auto return type drops references.
  template <class F>
  auto run(F&& f) {
    return db::with_database(t->database(), std::forward<F>(f));
  }

  zelt::testing::TestCore t;
};

// The fixed order lets two readings be compared as whole vectors.
inline const char* kAllTombstones =
    "SELECT table_name, record_id, deleted_at, machine_id, carried, space_id FROM sync_tombstones "
    "ORDER BY table_name, record_id";
inline const char* kAllDeletedRecords =
    "SELECT id, table_name, record_id, org_id, row_json, deleted_at FROM deleted_records ORDER BY id";
// Reading the rowid as well shows a row that was removed and written back under another one.
inline const char* kAllCaseChats = "SELECT rowid, case_id, chat_id, deleted_at FROM deleted_case_chats ORDER BY rowid";

}  // namespace zelt::team::testing_purge
