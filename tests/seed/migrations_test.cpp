/*
 * Runs the start-up migrations on fresh, current and older databases and checks the resulting
 * schema, the rows and the log. Tests of old layouts call write_old_database() before setup(), so
 * that the first start already meets the old tables. Others call setup() first, write rows by hand
 * and then call run_migrations() again on the same core. Where a step must not repeat itself or
 * needs a second pass, NextStart opens another core on the same data directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "seed/expected_schema.h"
#include "seed/migrations.h"
#include "seed/setup.h"
#include "start_fixtures.h"

namespace zelt {
namespace {

using testing::lines_at_or_above;
using testing::migration_problems;
using testing::NextStart;
using testing::query_int;
using testing::query_text;
using testing::run_sql;
using testing::TestCore;
using testing::write_old_database;
using Lines = std::vector<std::string>;

// One line per object in sqlite_master, sorted, so two snapshots can be compared directly. The
// coalesce is needed because indexes that SQLite makes by itself for a key or UNIQUE have no sql
// text, and joining a NULL would turn the whole line into NULL.
std::vector<std::string> schema_snapshot(Core& core) {
  std::vector<std::string> out;
  testing::with_db(core, [&](db::Connection& c) {
    c.for_each("SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_master ORDER BY type, name", {},
               [&](db::Statement& s) { out.push_back(s.text(0)); });
  });
  return out;
}

// Returning a set drops the column order, which depends on how an old table gained its columns.
std::set<std::string> column_set(Core& core, const std::string& table) {
  auto columns = testing::with_db(core, [&](db::Connection& c) { return c.table_columns(table); });
  return {columns.begin(), columns.end()};
}

// Every table holds exactly the columns of the current layout (in whatever
// order an old table gained them).
void expect_current_columns(Core& core) {
  for (const auto& table : testing::expected_schema()) {
    std::set<std::string> expected;
    // Columns marked later are included here, so the migrations have to have added them on top of
    // what the schema text declares.
    for (const auto& c : table.columns) expected.insert(c.name);
    EXPECT_EQ(column_set(core, table.name), expected) << table.name;
  }
}

// The lookup covers tables, indexes and triggers alike. The name is pasted into the SQL, so it
// must not hold a quote.
bool exists_in_schema(Core& core, const std::string& name) {
  return query_int(core, "SELECT count(*) FROM sqlite_master WHERE name = '" + name + "'") == 1;
}

// Both the first start and a second one on the same directory must finish without a single line at
// Warn or above. In between, the named objects and the column sets show that the first start has
// already built the full layout.
TEST(MigrationsTest, FreshDataDirectoryStartsTwiceWithoutAWarning) {
  TestCore t;
  t.setup();
  EXPECT_EQ(lines_at_or_above(*t.log, LogLevel::Warn), Lines{});
  EXPECT_TRUE(t.log->contains(LogLevel::Info, "Schema migrations ensured"));
  for (const char* name :
       {"case_fts", "case_fts_insert", "case_fts_delete", "case_fts_update", "consolidation_jobs",
        "idx_consolidation_jobs_running", "uq_knowledge_indexes_key", "idx_knowledge_indexes_machine",
        "idx_kb_links_unique", "idx_kb_links_source", "idx_kb_links_target", "idx_investigations_parent",
        "idx_kb_nodes_spine", "idx_pending_links_unresolved", "idx_teaching_events_machine", "keep_case_chats",
        "keep_deleted_kb_documents", "keep_deleted_kb_nodes", "keep_deleted_kb_links", "keep_deleted_investigations",
        "keep_deleted_investigation_links"})
    EXPECT_TRUE(exists_in_schema(*t, name)) << name;
  expect_current_columns(*t);
  // Nothing to rebuild on a database made from the current schema text.
  EXPECT_FALSE(t.log->contains(LogLevel::Info, "Migration sync_log.kind: rebuilt with the 'sync' kind"));

  NextStart next(t.data_dir);
  setup_app(*next.core);
  EXPECT_EQ(lines_at_or_above(*next.log, LogLevel::Warn), Lines{});
  EXPECT_TRUE(next.log->contains(LogLevel::Info, "Schema migrations ensured"));
}

// A repeated run must be a true no-op. The rows give the migrations something to work on: a case
// with evidence and a header, a chat with a staged attachment, and a machine that has a root
// index.
TEST(MigrationsTest, SecondRunChangesNoRowAndNoDefinition) {
  TestCore t;
  t.setup();
  run_sql(*t, R"(
    INSERT INTO investigations (id, org_id, title, created_by, evidence, header)
      VALUES ('i1', 'org-1', 'Pump stalls', 'user-1', '[{"text":"low flow","citation":"p. 4"}]', '{"symptom_signature":"stall"}');
    INSERT INTO chat_sessions (id, user_id, org_id, investigation_id) VALUES ('c1', 'user-1', 'org-1', 'i1');
    INSERT INTO chat_attachments (id, session_id, filename, mime_type, size_bytes, storage_path)
      VALUES ('a1', 'c1', 'f.png', 'image/png', 1, 'x');
    INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name) VALUES ('k1', 'org-1', 'm', 'root', 'M', 'M');
    INSERT INTO system_indexes (id, org_id, equipment_key, display_name) VALUES ('s1', 'org-1', 'm', 'M');
  )");
  run_migrations(*t.core);  // brings the rows just written up to date (the registry row of machine m)
  const auto before = schema_snapshot(*t);
  // total_changes() adds up the rows inserted, updated or deleted on a connection since it was
  // opened. An UPDATE that writes the same value counts too, so an equal number means that rows
  // were not even rewritten.
  const auto changes = query_int(*t, "SELECT total_changes()");
  // A new sink replaces the old one in the fixture, so the check at the end sees only what the
  // last run logs.
  t.log = std::make_shared<CaptureSink>();
  t->log().add_sink(t.log);

  run_migrations(*t.core);
  EXPECT_EQ(query_int(*t, "SELECT total_changes()"), changes);  // no row written, so case_fts was kept
  EXPECT_EQ(schema_snapshot(*t), before);
  EXPECT_EQ(lines_at_or_above(*t.log, LogLevel::Warn), Lines{});
}

// Starts on tables that lack many of today's columns, each holding at least one row, and reads the
// filled-in values back. This covers both constant defaults and values worked out from the old
// row.
TEST(MigrationsTest, OlderTablesGainTheirColumnsAndKeepTheirRows) {
  TestCore t;
  // The three nodes differ just in what their source is derived from: n-issue has an issue_id,
  // n-ws names the workspace in its metadata, and n-doc has neither.
  write_old_database(t.data_dir, R"(
    CREATE TABLE kb_nodes (
      id TEXT PRIMARY KEY,
      org_id TEXT REFERENCES organizations(id) ON DELETE CASCADE,
      document_id TEXT REFERENCES kb_documents(id) ON DELETE CASCADE,
      issue_id TEXT,
      source_section TEXT,
      parent_id TEXT,
      sort_order INTEGER NOT NULL DEFAULT 0,
      ontology_node_id TEXT REFERENCES ontology_nodes(id) ON DELETE SET NULL,
      node_type TEXT NOT NULL,
      title TEXT NOT NULL,
      content TEXT NOT NULL,
      content_format TEXT NOT NULL DEFAULT 'markdown',
      metadata TEXT NOT NULL DEFAULT '{}',
      confidence REAL NOT NULL DEFAULT 0.8,
      status TEXT NOT NULL DEFAULT 'pending_review',
      reviewed_by TEXT REFERENCES users(id),
      reviewed_at TEXT,
      version INTEGER NOT NULL DEFAULT 1,
      supersedes_id TEXT,
      created_at TEXT NOT NULL DEFAULT (datetime('now')),
      updated_at TEXT NOT NULL DEFAULT (datetime('now'))
    );
    INSERT INTO kb_nodes (id, org_id, issue_id, node_type, title, content, metadata) VALUES
      ('n-issue', 'org-1', 'iss-1', 'fact', 'From an issue', 'c', '{}'),
      ('n-ws', 'org-1', NULL, 'fact', 'From the workspace', 'c', '{"source":"workspace"}'),
      ('n-doc', 'org-1', NULL, 'fact', 'From a manual', 'c', '{}');
    CREATE TABLE kb_links (
      id TEXT PRIMARY KEY,
      source_node_id TEXT NOT NULL REFERENCES kb_nodes(id) ON DELETE CASCADE,
      target_node_id TEXT NOT NULL REFERENCES kb_nodes(id) ON DELETE CASCADE,
      link_type TEXT NOT NULL,
      ai_suggested INTEGER NOT NULL DEFAULT 1,
      confirmed_by TEXT REFERENCES users(id),
      description TEXT,
      source_document_id TEXT,
      source_page INTEGER,
      created_at TEXT NOT NULL DEFAULT (datetime('now'))
    );
    INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES ('l1', 'n-issue', 'n-doc', 'explains');
    CREATE TABLE kb_extraction_jobs (
      id TEXT PRIMARY KEY,
      org_id TEXT REFERENCES organizations(id) ON DELETE CASCADE,
      document_id TEXT NOT NULL REFERENCES kb_documents(id) ON DELETE CASCADE,
      triggered_by TEXT REFERENCES users(id),
      status TEXT NOT NULL DEFAULT 'queued',
      progress REAL NOT NULL DEFAULT 0,
      current_section TEXT,
      error_message TEXT,
      nodes_extracted INTEGER NOT NULL DEFAULT 0,
      nodes_approved INTEGER NOT NULL DEFAULT 0,
      nodes_rejected INTEGER NOT NULL DEFAULT 0,
      nodes_pending INTEGER NOT NULL DEFAULT 0,
      estimated_cost TEXT,
      actual_cost TEXT,
      started_at TEXT,
      completed_at TEXT,
      created_at TEXT NOT NULL DEFAULT (datetime('now'))
    );
    INSERT INTO kb_extraction_jobs (id, org_id, document_id) VALUES ('j1', 'org-1', 'd-gone');
    CREATE TABLE investigations (
      id TEXT PRIMARY KEY,
      org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
      title TEXT NOT NULL,
      status TEXT NOT NULL DEFAULT 'active',
      hypothesis TEXT,
      confidence REAL,
      reasoning_chain TEXT,
      evidence TEXT,
      suggested_steps TEXT,
      outcome TEXT,
      outcome_notes TEXT,
      triggered_by TEXT NOT NULL DEFAULT 'user',
      equipment_instance_id TEXT REFERENCES equipment_instances(id),
      created_by TEXT NOT NULL REFERENCES users(id),
      created_at TEXT NOT NULL DEFAULT (datetime('now')),
      concluded_at TEXT,
      updated_at TEXT NOT NULL DEFAULT (datetime('now'))
    );
    INSERT INTO investigations (id, org_id, title, created_by, outcome_notes) VALUES ('i1', 'org-1', 'Old case', 'user-1', 'belt worn');
    CREATE TABLE chat_sessions (
      id TEXT PRIMARY KEY,
      user_id TEXT NOT NULL REFERENCES users(id),
      org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
      title TEXT,
      total_cost REAL NOT NULL DEFAULT 0,
      tool_calls INTEGER NOT NULL DEFAULT 0,
      created_at TEXT NOT NULL DEFAULT (datetime('now')),
      updated_at TEXT NOT NULL DEFAULT (datetime('now'))
    );
    INSERT INTO chat_sessions (id, user_id, org_id, title) VALUES ('c1', 'user-1', 'org-1', 'Old chat');
    CREATE TABLE chat_messages (
      id TEXT PRIMARY KEY,
      session_id TEXT NOT NULL REFERENCES chat_sessions(id) ON DELETE CASCADE,
      role TEXT NOT NULL,
      content TEXT NOT NULL,
      tool_calls TEXT,
      citations TEXT,
      cost REAL NOT NULL DEFAULT 0,
      created_at TEXT NOT NULL DEFAULT (datetime('now'))
    );
    INSERT INTO chat_messages (id, session_id, role, content) VALUES ('m1', 'c1', 'user', 'hello');
    CREATE TABLE chat_attachments (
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
    );
    INSERT INTO chat_attachments (id, session_id, message_id, filename, mime_type, size_bytes, storage_path)
      VALUES ('a1', 'c1', 'm1', 'f.png', 'image/png', 3, 'chat-attachments/c1/a1/f.png');
  )");
  t.setup();
  EXPECT_EQ(migration_problems(*t.log), Lines{});
  // The case index needs the case header, which the same start added after it.
  NextStart next(t.data_dir);
  setup_app(*next.core);
  EXPECT_EQ(migration_problems(*next.log), Lines{});
  Core& core = *next.core;

  expect_current_columns(core);
  // The source follows from the old row: an issue_id gives issue_resolution, the metadata entry
  // gives workspace, and the remaining node falls back to document_extraction. The inner query
  // sorts by id so that the joined text has a known order.
  EXPECT_EQ(query_text(core, "SELECT group_concat(id || '=' || source, ' ') FROM (SELECT * FROM kb_nodes ORDER BY id)"),
            "n-doc=document_extraction n-issue=issue_resolution n-ws=workspace");
  EXPECT_EQ(query_int(core, "SELECT count(*) FROM kb_nodes WHERE aliases = '[]' AND taught_version = 0 "
                            "AND verified_by_user = 0"),
            3);
  EXPECT_EQ(query_text(core, "SELECT origin FROM kb_links WHERE id = 'l1'"), "legacy");
  // The job refers to a document that does not exist, yet it keeps its row and gets an empty list
  // of steps.
  EXPECT_EQ(query_text(core, "SELECT steps FROM kb_extraction_jobs WHERE id = 'j1'"), "[]");
  // The empty object and the two empty lists run together as "{}[][]". Had one column stayed NULL,
  // the whole expression would be NULL.
  EXPECT_EQ(query_text(core, "SELECT header || hypothesis_class_history || gate_log FROM investigations WHERE id = 'i1'"),
            "{}[][]");
  // The two bars side by side show that frame is an empty string. The investigation stays NULL,
  // which coalesce makes visible as "none".
  EXPECT_EQ(query_text(core, "SELECT model_mode || '|' || pinned_results || '|' || frame || '|' || "
                             "coalesce(investigation_id, 'none') FROM chat_sessions WHERE id = 'c1'"),
            "standard|[]||none");
  // Old messages keep NULL for the token count, so an unknown number is not mistaken for zero.
  EXPECT_EQ(query_text(core, "SELECT content || '|' || coalesce(input_tokens, 'none') FROM chat_messages"),
            "hello|none");
  EXPECT_EQ(query_text(core, "SELECT extraction_status FROM chat_attachments WHERE id = 'a1'"), "ready");
  // The word belt stands in outcome_notes only, so this hit shows that the old case was indexed,
  // and with that column.
  EXPECT_EQ(query_int(core, "SELECT count(*) FROM case_fts WHERE case_fts MATCH 'belt'"), 1);
}

// Here the old tables have their columns but not their indexes, and consolidation_jobs is missing
// altogether. The start must create these and leave the existing link alone.
TEST(MigrationsTest, NewTablesAndIndexesAreMadeOnAnOlderDatabase) {
  TestCore t;
  write_old_database(t.data_dir, R"(
    CREATE TABLE kb_links (
      id TEXT PRIMARY KEY,
      source_node_id TEXT NOT NULL,
      target_node_id TEXT NOT NULL,
      link_type TEXT NOT NULL,
      ai_suggested INTEGER NOT NULL DEFAULT 1,
      confirmed_by TEXT,
      description TEXT,
      source_document_id TEXT,
      source_page INTEGER,
      created_at TEXT NOT NULL DEFAULT (datetime('now')),
      origin TEXT NOT NULL DEFAULT 'legacy'
    );
    INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES ('l1', 'a', 'b', 'explains');
    CREATE TABLE pending_kb_links (
      id TEXT PRIMARY KEY,
      org_id TEXT NOT NULL,
      document_id TEXT NOT NULL,
      source_title TEXT NOT NULL,
      target_title TEXT NOT NULL,
      link_type TEXT NOT NULL,
      section TEXT,
      created_at TEXT NOT NULL DEFAULT (datetime('now')),
      resolved_at TEXT
    );
  )");
  t.setup();
  EXPECT_EQ(migration_problems(*t.log), Lines{});
  for (const char* name : {"consolidation_jobs", "idx_consolidation_jobs_running", "idx_kb_links_unique",
                           "idx_kb_links_source", "idx_kb_links_target", "idx_pending_links_unresolved"})
    EXPECT_TRUE(exists_in_schema(*t, name)) << name;
  EXPECT_EQ(query_int(*t, "SELECT count(*) FROM kb_links"), 1);
  // The definition is compared word for word, because the WHERE part matters: it limits the index
  // to links that are still unresolved.
  EXPECT_EQ(query_text(*t, "SELECT sql FROM sqlite_master WHERE name = 'idx_pending_links_unresolved'"),
            "CREATE INDEX idx_pending_links_unresolved ON pending_kb_links(document_id) WHERE resolved_at IS NULL");
  // The names are joined in table order, so this fixes the order of the columns as well as their
  // presence.
  EXPECT_EQ(query_text(*t, "SELECT group_concat(name, ',') FROM pragma_table_info('consolidation_jobs')"),
            "id,org_id,equipment_key,document_id,phase,cursor,status,stats,cost_usd,error,started_at,completed_at");
  // The unique index refuses a second link of the same source, target and type.
  EXPECT_THROW(run_sql(*t, "INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) "
                           "VALUES ('l2', 'a', 'b', 'explains')"),
               AppError);
}

// Two tables whose uniqueness leaves out org_id: system_indexes allows an equipment_key once
// overall, and knowledge_indexes allows a pair of equipment_key and index_key once overall. Two
// spaces therefore cannot both hold the machine 'lathe'. The tests append their own rows to this
// text; the std::string around it is needed there, as two C strings cannot be joined with a plus.
constexpr const char* kOldMachineIndexes = R"(
    CREATE TABLE system_indexes (
      id TEXT PRIMARY KEY,
      org_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
      equipment_key TEXT NOT NULL UNIQUE,
      display_name TEXT NOT NULL,
      content_md TEXT NOT NULL DEFAULT '',
      version INTEGER NOT NULL DEFAULT 1,
      pinned_sections TEXT NOT NULL DEFAULT '[]',
      updated_at TEXT NOT NULL DEFAULT (datetime('now')),
      created_at TEXT NOT NULL DEFAULT (datetime('now')),
      stale INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE knowledge_indexes (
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
    );
)";

// Covers the whole rebuild: the rule is gone from both tables, the rows and triggers are still
// there, and no helper table is left. It then uses the new freedom by storing the same machine key
// in a second space.
TEST(MigrationsTest, TablesWithAnAccountBlindUniqueAreRebuiltWithTheirRows) {
  TestCore t;
  // Row s1 has a version and a stale flag that differ from the defaults, so a copy that dropped
  // these columns would show up below.
  write_old_database(t.data_dir, std::string(kOldMachineIndexes) + R"(
    INSERT INTO system_indexes (id, org_id, equipment_key, display_name, content_md, version, stale)
      VALUES ('s1', 'org-1', 'press-7', 'Press 7', '# Press', 3, 1), ('s2', 'org-1', 'lathe', 'Lathe', '', 1, 0);
    INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name, content_md)
      VALUES ('k1', 'org-1', 'lathe', 'root', 'Lathe', 'Lathe', 'kept');
  )");
  t.setup();
  EXPECT_EQ(migration_problems(*t.log), Lines{});
  EXPECT_TRUE(t.log->contains(LogLevel::Info,
                              "Migration: rebuilt system_indexes, knowledge_indexes without an account-blind UNIQUE"));
  // LIKE ignores letter case for ASCII letters, so a UNIQUE in any spelling within either
  // definition would be counted.
  EXPECT_EQ(query_int(*t, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                          "('system_indexes', 'knowledge_indexes') AND sql LIKE '%UNIQUE%'"),
            0);
  // No table with the temporary suffix may survive the rebuild.
  EXPECT_EQ(query_int(*t, "SELECT count(*) FROM sqlite_master WHERE name LIKE '%__rebuild'"), 0);
  EXPECT_EQ(query_text(*t, "SELECT group_concat(id || ':' || version || ':' || stale, ' ') FROM "
                           "(SELECT * FROM system_indexes ORDER BY id)"),
            "s1:3:1 s2:1:0");
  // The triggers that went with the old tables are back.
  EXPECT_TRUE(exists_in_schema(*t, "sync_tomb_system_indexes"));
  EXPECT_TRUE(exists_in_schema(*t, "sync_tomb_knowledge_indexes"));
  // Press 7 had no root index and got its copy; the lathe's own stays as it was.
  EXPECT_EQ(query_text(*t, "SELECT group_concat(id || ':' || title || ':' || content_md || ':' || version || ':' || "
                           "stale, ' ') FROM (SELECT * FROM knowledge_indexes ORDER BY id)"),
            "k1:Lathe:kept:1:0 s1:Press 7:# Press:3:1");
  // There is one registry row for press-7 and one for lathe, although lathe stands in both index
  // tables. The ids are 32 characters long and hold no capital letter.
  EXPECT_EQ(query_int(*t, "SELECT count(*) FROM equipment_registry WHERE length(id) = 32 AND id = lower(id)"), 2);
  // The same machine key can now live in a second space.
  run_sql(*t, "INSERT INTO organizations (id, name, slug, kind) VALUES ('team-1', 'Team', 'team', 'team');"
              "INSERT INTO system_indexes (id, org_id, equipment_key, display_name) VALUES ('s3', 'team-1', 'lathe', 'L');"
              "INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name) "
              "VALUES ('k3', 'team-1', 'lathe', 'root', 'L', 'L');");
  // The delete shows that the restored trigger really works on the rebuilt table, beyond being
  // listed in the schema: it has to leave a tombstone for s3.
  run_sql(*t, "DELETE FROM system_indexes WHERE id = 's3'");
  EXPECT_EQ(query_int(*t, "SELECT count(*) FROM sync_tombstones WHERE table_name = 'system_indexes' AND record_id = 's3'"),
            1);
}

// A rebuild that fails must change nothing and must not stop the start. The log carries the error,
// the table keeps its old definition and its row, and the steps that come after it still run.
TEST(MigrationsTest, AFailedRebuildLeavesTheOldTableAndStartUpGoesOn) {
  TestCore t;
  // A row of a space that no longer exists cannot be copied under the table's foreign key.
  write_old_database(t.data_dir, std::string(kOldMachineIndexes) + R"(
    INSERT INTO system_indexes (id, org_id, equipment_key, display_name) VALUES ('s1', 'gone', 'press-7', 'Press 7');
  )");
  t.setup();
  // Level and text have to match on the same line. The text ends with SQLite's own message, which
  // shows that the foreign key was what stopped the copy.
  bool logged = false;
  for (const auto& line : t.log->lines())
    logged |= line.level == LogLevel::Error &&
              line.message == "Migration account-blind UNIQUE FAILED, sharing a machine into a team may be refused: "
                              "FOREIGN KEY constraint failed";
  EXPECT_TRUE(logged);
  // The old rule is still in the definition, so the original table is the one in place and not a
  // half-made successor.
  EXPECT_EQ(query_int(*t, "SELECT count(*) FROM sqlite_master WHERE name = 'system_indexes' AND sql LIKE '%UNIQUE%'"), 1);
  EXPECT_EQ(query_int(*t, "SELECT count(*) FROM system_indexes"), 1);
  EXPECT_TRUE(exists_in_schema(*t, "keep_deleted_kb_nodes"));  // the later steps ran
  EXPECT_TRUE(t.log->contains(LogLevel::Info, "Schema migrations ensured"));
}

// Both spaces hold the same machine, but only org-1 has a root index. The copy must be decided per
// space: looking at the machine key alone would find k-home and leave team-1 without one.
TEST(MigrationsTest, RootIndexIsCopiedIntoEverySpaceThatLacksOne) {
  TestCore t;
  t.setup();
  run_sql(*t, R"(
    INSERT INTO organizations (id, name, slug, kind) VALUES ('team-1', 'Team', 'team', 'team');
    INSERT INTO system_indexes (id, org_id, equipment_key, display_name, content_md)
      VALUES ('s-home', 'org-1', 'lathe', 'Lathe', 'home text'), ('s-team', 'team-1', 'lathe', 'Lathe', 'team text');
    INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name, content_md)
      VALUES ('k-home', 'org-1', 'lathe', 'root', 'Lathe', 'Lathe', 'home root');
  )");
  // The rows were written after the first start, so the migrations are run once more by hand.
  run_migrations(*t.core);
  EXPECT_EQ(migration_problems(*t.log), Lines{});
  // The new root takes the id and the text of the team's own row, s-team with "team text". The
  // existing root of org-1 keeps "home root" and is not overwritten with "home text".
  EXPECT_EQ(query_text(*t, "SELECT group_concat(org_id || ':' || id || ':' || content_md, ' ') FROM "
                           "(SELECT * FROM knowledge_indexes WHERE index_key = 'root' ORDER BY org_id)"),
            "org-1:k-home:home root team-1:s-team:team text");
}

// The old CHECK allows only 'export' and 'import', so an entry of kind 'sync' would be refused
// until the table is rebuilt.
TEST(MigrationsTest, SyncLogIsRebuiltWithTheSyncKind) {
  TestCore t;
  write_old_database(t.data_dir, R"(
    CREATE TABLE sync_log (id TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('export','import')), path TEXT,
      peer_machine TEXT, report_json TEXT NOT NULL,
      created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')));
    INSERT INTO sync_log (id, kind, report_json, created_at) VALUES ('a', 'export', '{"n":1}', '2025-01-01T00:00:00.000Z');
  )");
  t.setup();
  EXPECT_EQ(migration_problems(*t.log), Lines{});
  EXPECT_TRUE(t.log->contains(LogLevel::Info, "Migration sync_log.kind: rebuilt with the 'sync' kind"));
  // In SQL the doubled quotes stand for one quote each, so the search is for 'sync' with its
  // quotes around it. The bare word would match the table name sync_log and prove nothing.
  EXPECT_EQ(query_int(*t, "SELECT instr(sql, '''sync''') > 0 FROM sqlite_master WHERE name = 'sync_log'"), 1);
  // The creation time is the one from 2025, so the copy carried the value over and did not let the
  // default fill it in.
  EXPECT_EQ(query_text(*t, "SELECT id || kind || report_json || created_at FROM sync_log"),
            "aexport{\"n\":1}2025-01-01T00:00:00.000Z");
  EXPECT_TRUE(exists_in_schema(*t, "idx_sync_log_created"));
  // The insert is a check in itself, as the old table would have refused this kind.
  run_sql(*t, "INSERT INTO sync_log (id, kind, report_json) VALUES ('b', 'sync', '{}')");

  NextStart next(t.data_dir);
  setup_app(*next.core);
  // The definition now knows the kind, so the second start must leave the table alone. Both rows,
  // the old one and the one just added, are still there.
  EXPECT_FALSE(next.log->contains(LogLevel::Info, "Migration sync_log.kind: rebuilt with the 'sync' kind"));
  EXPECT_EQ(query_int(*next.core, "SELECT count(*) FROM sync_log"), 2);
}

// The row of kind 'push' fits the old table but not the new CHECK, so the copy fails halfway. One
// problem is logged and the old table stays as it was.
TEST(MigrationsTest, SyncLogThatCannotBeRebuiltIsLoggedAndKept) {
  TestCore t;
  // An old table without a check, holding a kind the current one refuses.
  write_old_database(t.data_dir, R"(
    CREATE TABLE sync_log (id TEXT PRIMARY KEY, kind TEXT NOT NULL, path TEXT, peer_machine TEXT,
      report_json TEXT NOT NULL, created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')));
    INSERT INTO sync_log (id, kind, report_json) VALUES ('a', 'push', '{}');
  )");
  t.setup();
  EXPECT_EQ(migration_problems(*t.log),
            Lines{"Migration sync_log.kind: CHECK constraint failed: kind IN ('export', 'import', 'sync')"});
  EXPECT_EQ(query_int(*t, "SELECT count(*) FROM sync_log WHERE kind = 'push'"), 1);
  // The table being filled must disappear again with the failed attempt.
  EXPECT_FALSE(exists_in_schema(*t, "sync_log_new"));
  // SQLite does not nest transactions, so one left open here would make the next BEGIN fail and
  // would pull later writes into the abandoned work.
  testing::with_db(*t, [](db::Connection& c) { EXPECT_FALSE(c.in_transaction()); });
}

// The unique index cannot be created while two links share source, target and type, so duplicates
// have to go first. 'later' repeats 'first', whereas 'other' has another type and is no duplicate.
TEST(MigrationsTest, DuplicateLinksLeaveTheEarliestAndATombstone) {
  TestCore t;
  // Both duplicates come from one INSERT and so get the same created_at from the default; the time
  // alone does not tell them apart.
  write_old_database(t.data_dir, R"(
    CREATE TABLE kb_links (
      id TEXT PRIMARY KEY,
      source_node_id TEXT NOT NULL,
      target_node_id TEXT NOT NULL,
      link_type TEXT NOT NULL,
      ai_suggested INTEGER NOT NULL DEFAULT 1,
      confirmed_by TEXT,
      description TEXT,
      source_document_id TEXT,
      source_page INTEGER,
      created_at TEXT NOT NULL DEFAULT (datetime('now')),
      origin TEXT NOT NULL DEFAULT 'legacy'
    );
    INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES
      ('first', 'a', 'b', 'explains'), ('later', 'a', 'b', 'explains'), ('other', 'a', 'b', 'causes');
  )");
  t.setup();
  EXPECT_EQ(migration_problems(*t.log), Lines{});
  EXPECT_EQ(query_text(*t, "SELECT group_concat(id, ' ') FROM (SELECT id FROM kb_links ORDER BY id)"), "first other");
  // Only the removed link gets a tombstone; the two that stay must not have one.
  EXPECT_EQ(query_text(*t, "SELECT group_concat(record_id, ' ') FROM sync_tombstones WHERE table_name = 'kb_links'"),
            "later");
  // The clean-up ran while the Recently-deleted triggers were down.
  EXPECT_EQ(query_int(*t, "SELECT count(*) FROM deleted_records"), 0);
  EXPECT_TRUE(exists_in_schema(*t, "idx_kb_links_unique"));
}

// Three rows share space, machine and index key, and the one with the latest updated_at survives.
// The texts of the other two are folded into it, and each removed row leaves a tombstone. The
// press row has no duplicate and is not touched.
TEST(MigrationsTest, DuplicateKnowledgeIndexesAreFoldedIntoTheNewest) {
  TestCore t;
  // The table has no uniqueness rule at all, which is what lets the duplicates in. Content and
  // pending texts carry stray spaces and NULLs to test the trimming.
  write_old_database(t.data_dir, R"(
    CREATE TABLE knowledge_indexes (
      id TEXT PRIMARY KEY,
      org_id TEXT NOT NULL,
      equipment_key TEXT NOT NULL,
      index_key TEXT NOT NULL,
      parent_key TEXT,
      title TEXT NOT NULL,
      display_name TEXT NOT NULL,
      content_md TEXT NOT NULL DEFAULT '',
      version INTEGER NOT NULL DEFAULT 1,
      pinned_sections TEXT NOT NULL DEFAULT '[]',
      stale INTEGER NOT NULL DEFAULT 0,
      pending_additions_md TEXT,
      updated_at TEXT NOT NULL DEFAULT (datetime('now')),
      created_at TEXT NOT NULL DEFAULT (datetime('now'))
    );
    INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name, content_md, version,
                                   pending_additions_md, updated_at) VALUES
      ('newest', 'org-1', 'lathe', 'root', 'L', 'L', 'Alpha section  ', 4, NULL, '2025-03-01'),
      ('middle', 'org-1', 'lathe', 'root', 'L', 'L', '  Beta section', 2, '  p1  ', '2025-02-01'),
      ('oldest', 'org-1', 'lathe', 'root', 'L', 'L', 'Alpha', 1, 'p2', '2025-01-01'),
      ('elsewhere', 'org-1', 'press', 'root', 'P', 'P', 'Gamma', 1, NULL, '2025-01-01');
  )");
  t.setup();
  EXPECT_EQ(migration_problems(*t.log), Lines{});
  EXPECT_TRUE(t.log->contains(LogLevel::Info, "Migration knowledge_indexes: folded 2 duplicate rows"));
  EXPECT_EQ(query_text(*t, "SELECT group_concat(id, ' ') FROM (SELECT id FROM knowledge_indexes ORDER BY id)"),
            "elsewhere newest");
  // "Beta section" is trimmed and appended after a blank line. "Alpha" from the oldest row is left
  // out because the kept text already contains it.
  EXPECT_EQ(query_text(*t, "SELECT content_md FROM knowledge_indexes WHERE id = 'newest'"),
            "Alpha section\n\nBeta section");
  // The NULL of the kept row counts as empty, so p1 becomes the start and keeps its leading
  // spaces; its trailing ones go when p2 is appended. The order shows that the middle row is
  // folded in before the oldest.
  EXPECT_EQ(query_text(*t, "SELECT pending_additions_md FROM knowledge_indexes WHERE id = 'newest'"),
            "  p1\n\np2");
  // The version goes from 4 to 5 in one step, although two rows were folded in.
  EXPECT_EQ(query_int(*t, "SELECT version FROM knowledge_indexes WHERE id = 'newest'"), 5);
  // Each underscore in the pattern stands for one character, so this checks the form of a UTC time
  // with milliseconds. The old value was a bare date, so a match also proves that the time was
  // renewed.
  EXPECT_EQ(query_int(*t, "SELECT updated_at LIKE '____-__-__T__:__:__.___Z' FROM knowledge_indexes WHERE id = 'newest'"),
            1);
  // One tombstone each for middle and oldest.
  EXPECT_EQ(query_int(*t, "SELECT count(*) FROM sync_tombstones WHERE table_name = 'knowledge_indexes'"), 2);
  // This index can exist only once the duplicates are gone.
  EXPECT_TRUE(exists_in_schema(*t, "uq_knowledge_indexes_key"));
}

// Swaps the current case index for an older one with two columns and external content, then checks
// that the migrations replace it and fill it from the rows of investigations.
TEST(MigrationsTest, OldCaseIndexIsRemadeWithEvidenceAndHeaderText) {
  TestCore t;
  t.setup();
  // The triggers are dropped before the rows are inserted, so whatever the new index holds was put
  // there by the migration and not by a trigger.
  run_sql(*t, R"(
    DROP TRIGGER case_fts_insert; DROP TRIGGER case_fts_delete; DROP TRIGGER case_fts_update; DROP TABLE case_fts;
    CREATE VIRTUAL TABLE case_fts USING fts5(title, hypothesis, content='investigations');
    INSERT INTO investigations (id, org_id, title, created_by, evidence, header) VALUES
      ('i1', 'org-1', 'Pump stalls', 'user-1',
       '[{"text":"impeller worn","citation":"manual p12"}, "loose text", {"citation":"log 7"}]',
       '{"customer":"Acme","resolution_class":"replaced","fix_held":"yes","serial":42}'),
      ('i2', 'org-1', 'Noise', 'user-1', 'not json', '{}');
  )");
  run_migrations(*t.core);
  EXPECT_EQ(migration_problems(*t.log), Lines{});
  const auto definition = query_text(*t, "SELECT sql FROM sqlite_master WHERE name = 'case_fts'");
  // The remade index must not refer to another table for its content, and it must have a header
  // column.
  EXPECT_EQ(definition.find("content="), std::string::npos);
  EXPECT_NE(definition.find("header"), std::string::npos);
  // The first item gives its text and its citation, the loose string gives nothing, and the last
  // item has a citation but no text, which explains the two spaces before "log 7". Of this header
  // only the customer is indexed; the class, the fix_held answer and the serial number are not.
  EXPECT_EQ(query_text(*t, "SELECT evidence || '|' || header FROM case_fts WHERE rowid = "
                           "(SELECT rowid FROM investigations WHERE id = 'i1')"),
            "impeller worn manual p12  log 7|Acme");
  // Evidence that is not JSON counts as empty and does not make the migration fail. The hypothesis
  // was never set but must be stored as an empty string too, or the joined result would be NULL.
  EXPECT_EQ(query_text(*t, "SELECT hypothesis || evidence || header FROM case_fts WHERE rowid = "
                           "(SELECT rowid FROM investigations WHERE id = 'i2')"),
            "");
  // The triggers keep it current.
  run_sql(*t, "UPDATE investigations SET header = '{\"subsystem\":\"hydraulics\"}' WHERE id = 'i2'");
  // The word came in through an UPDATE after the migration, so only the new trigger can have
  // indexed it.
  EXPECT_EQ(query_int(*t, "SELECT count(*) FROM case_fts WHERE case_fts MATCH 'hydraulics'"), 1);
  run_sql(*t, "DELETE FROM investigations WHERE id = 'i1'");
  // Just the entry of i2 is left, so the delete took out the whole entry of i1.
  EXPECT_EQ(query_int(*t, "SELECT count(*) FROM case_fts"), 1);
}

// An attachment is staged while it has no message. At 31 days old-staged is past the limit and
// goes, while young-staged at 29 days stays. old-sent is far older but belongs to message m1, so
// its age does not matter.
TEST(MigrationsTest, StagedAttachmentsOlderThanThirtyDaysAreRemoved) {
  TestCore t;
  t.setup();
  run_sql(*t, R"(
    INSERT INTO chat_sessions (id, user_id, org_id) VALUES ('c1', 'user-1', 'org-1');
    INSERT INTO chat_messages (id, session_id, role, content) VALUES ('m1', 'c1', 'user', 'hi');
    INSERT INTO chat_attachments (id, session_id, message_id, filename, mime_type, size_bytes, storage_path, created_at) VALUES
      ('old-staged', 'c1', NULL, 'a', 'image/png', 1, 'x', datetime('now', '-31 days')),
      ('young-staged', 'c1', NULL, 'b', 'image/png', 1, 'x', datetime('now', '-29 days')),
      ('old-sent', 'c1', 'm1', 'c', 'image/png', 1, 'x', datetime('now', '-90 days'));
  )");
  // The rows are newer than the first start, so the clean-up needs another run to see them.
  run_migrations(*t.core);
  EXPECT_EQ(query_text(*t, "SELECT group_concat(id, ' ') FROM (SELECT id FROM chat_attachments ORDER BY id)"),
            "old-sent young-staged");
}

}  // namespace
}  // namespace zelt
