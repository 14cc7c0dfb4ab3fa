/*
 * Starts the core on databases whose tables lack columns and checks what start-up adds, what it
 * only reports, and what it writes to the audit log. The drift tests share one path:
 * make_old_database() writes zelt.db, setup() starts the core on that file, then the captured log
 * and the database are read back. The old file has to be there before setup(), since the repair is
 * part of the start. Two further tests run the schema text parser on its own, without a database.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/files.h"
#include "core/json.h"
#include "seed/embedded_sql.h"
#include "seed/expected_schema.h"
#include "seed/schema_text.h"
#include "support/test_core.h"

namespace zelt {
namespace {

using testing::TestCore;

// An older database on the data directory, made before the program starts.
void make_old_database(const TestCore& t, const std::string& sql) {
  // SQLite creates a missing database file but not a missing folder, so the folder comes first.
  create_dirs(t.data_dir);
  // The connection is a local, so it is gone before the caller goes on to setup() on the same
  // file.
  auto conn = db::Connection::open(t.data_dir / "zelt.db");
  conn.exec_batch(sql);
}

// Returns the diff text of the schema repair records only; the filter on entity type, entity id
// and action leaves other audit rows out. The query has no ORDER BY, so a caller should not rely
// on the order of several rows.
std::vector<std::string> audit_diffs(Core& core) {
  std::vector<std::string> out;
  db::DatabaseGuard guard(core.database());
  guard.conn().for_each(
      "SELECT diff FROM audit_log WHERE entity_type = 'schema' AND entity_id = 'schema.sql' AND action = 'repair'", {},
      [&](db::Statement& s) { out.push_back(s.text(0)); });
  return out;
}

// Picks the messages of exactly one level that begin with the prefix, in log order. rfind(prefix,
// 0) can match at position 0 only, so it is a starts-with test and a prefix found further along
// does not count.
std::vector<std::string> messages(const CaptureSink& log, LogLevel level, std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& l : log.lines())
    if (l.level == level && l.message.rfind(prefix, 0) == 0) out.push_back(l.message);
  return out;
}

// Tables and columns are compared as ordered lists, so a parser that finds everything but in
// another order fails too.
TEST(SchemaTextTest, ParserFindsEveryTableWithItsColumns) {
  auto tables = parse_schema_tables(embedded::sql_schema());
  const auto& expected = testing::expected_schema();
  // This has to stop the test: the loop runs to tables.size() and indexes expected with the same
  // number, which would read past its end if the parser found more tables.
  ASSERT_EQ(tables.size(), expected.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    EXPECT_EQ(tables[i].name, expected[i].name);
    std::vector<std::string> names, wanted;
    for (const auto& c : tables[i].columns) names.push_back(c.name);
    // Columns marked later are not wanted here, so the test also fails if the schema text itself
    // declares one of them.
    for (const auto& c : expected[i].columns)
      if (!c.later) wanted.push_back(c.name);
    EXPECT_EQ(names, wanted) << tables[i].name;
  }
}

// One text gathers the layout cases: two spaces before a table name, a quoted column, a trailing
// comment, a comma inside a literal, a doubled comma, a blank line, and constraint lines in mixed
// letter case. Of all the lines in t1 only id and note may come out as columns.
TEST(SchemaTextTest, ParserReadsTheLineLayout) {
  auto tables = parse_schema_tables(
      "CREATE TABLE IF NOT EXISTS  t1 (\n"
      "  \"id\" TEXT PRIMARY KEY, -- the key\n"
      "  note TEXT DEFAULT 'a,b',,\n"
      "\n"
      "  primary key (id),\n"
      "  Unique(note),\n"
      "  FOREIGN KEY (note) REFERENCES t2(id),\n"
      "  CHECK (note <> ''),\n"
      "  constraint c CHECK (1)\n"
      ");\n"
      "CREATE TABLE IF NOT EXISTS t2(\n"
      "  id INTEGER\n"
      ");\n");
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].name, "t1");
  ASSERT_EQ(tables[0].columns.size(), 2u);
  EXPECT_EQ(tables[0].columns[0].name, "id");
  // The name above loses its quotes but the definition keeps them, while the separating comma and
  // the line comment are cut off.
  EXPECT_EQ(tables[0].columns[0].definition, "\"id\" TEXT PRIMARY KEY");
  // The comma inside 'a,b' belongs to the literal and stays; both commas after it go.
  EXPECT_EQ(tables[0].columns[1].definition, "note TEXT DEFAULT 'a,b'");
  // Here the parenthesis follows the name without a space and must not become part of it.
  EXPECT_EQ(tables[1].name, "t2");
  ASSERT_EQ(tables[1].columns.size(), 1u);
}

// One old database and the outcome expected from it. Entries of added read "table.column"; entries
// of unrepaired read "table.column: reason". Both are compared as ordered lists, so they have to
// stand in the order in which the repair reports them.
struct DriftCase {
  const char* name;
  const char* old_database;
  std::vector<std::string> added;
  std::vector<std::string> unrepaired;
};

// The same two lists are checked twice, first as log lines and then as the JSON of the audit row.
// Each case creates a single table, and the expected lists name columns of that table alone, so
// tables that are absent altogether count neither as repaired nor as drift.
TEST(DriftRepairTest, MissingColumnsAreAddedOrReportedAndAudited) {
  // SQLite compares column names without regard to letter case, so in the second case
  // NAME_CHANGED_AT already is name_changed_at, and adding it again would be refused as a
  // duplicate.
  const DriftCase cases[] = {
      {"missing name_changed_at",
       "CREATE TABLE organizations (id TEXT PRIMARY KEY, name TEXT NOT NULL, slug TEXT NOT NULL UNIQUE, "
       "settings TEXT NOT NULL DEFAULT '{}', kind TEXT NOT NULL DEFAULT 'personal', created_at TEXT NOT NULL "
       "DEFAULT (datetime('now')), host_members_at TEXT, host_members_stale INTEGER NOT NULL DEFAULT 0)",
       {"organizations.name_changed_at"},
       {}},
      {"names differ in letter case only",
       "CREATE TABLE organizations (ID TEXT PRIMARY KEY, Name TEXT NOT NULL, SLUG TEXT NOT NULL UNIQUE, "
       "settings TEXT NOT NULL DEFAULT '{}', kind TEXT NOT NULL DEFAULT 'personal', created_at TEXT NOT NULL "
       "DEFAULT (datetime('now')), NAME_CHANGED_AT TEXT, host_members_at TEXT, Host_Members_Stale INTEGER NOT NULL "
       "DEFAULT 0)",
       {},
       {}},
      {"not null without default",
       "CREATE TABLE space_host_me (space_id TEXT NOT NULL, user_id TEXT NOT NULL, login TEXT NOT NULL, role TEXT, "
       "PRIMARY KEY (space_id, user_id))",
       {},
       {"space_host_me.checked_at: NOT NULL without a DEFAULT cannot be added in place"}},
      // SQLite refuses a non-constant default only on a table that holds rows.
      {"key, unique and non-constant default",
       "CREATE TABLE sessions (user_id TEXT NOT NULL, expires_at TEXT NOT NULL);"
       "INSERT INTO sessions VALUES ('u', 'never');",
       {},
       {"sessions.id: key or unique columns cannot be added in place",
        "sessions.token: key or unique columns cannot be added in place",
        "sessions.created_at: Cannot add a column with non-constant default"}},
  };
  for (const auto& c : cases) {
    // The assertions below are shared by all cases, so the trace is what names the failing one.
    SCOPED_TRACE(c.name);
    TestCore t;
    make_old_database(t, c.old_database);
    t.setup();
    std::vector<std::string> warned, reported;
    // For example "organizations.name_changed_at" becomes "schema repair:
    // organizations.name_changed_at".
    for (const auto& a : c.added) warned.push_back("schema repair: " + a);
    for (const auto& u : c.unrepaired) reported.push_back("schema drift NOT repaired: " + u);
    EXPECT_EQ(messages(*t.log, LogLevel::Warn, "schema repair: "), warned);
    EXPECT_EQ(messages(*t.log, LogLevel::Error, "schema drift NOT repaired: "), reported);

    auto diffs = audit_diffs(*t);
    // With nothing to add or report no audit row is written. Otherwise a start writes one row
    // holding both lists, even when one of them is empty.
    if (c.added.empty() && c.unrepaired.empty()) {
      EXPECT_TRUE(diffs.empty());
    } else {
      ASSERT_EQ(diffs.size(), 1u);
      EXPECT_EQ(diffs[0], dump_compact(Json{{"added", c.added}, {"unrepaired", c.unrepaired}}));
    }
  }
}

// The table lacks supersedes_id. The start must not throw, and must end with the column added, the
// index idx_kb_nodes_supersedes made and the old row still readable.
TEST(DriftRepairTest, OldNodesWithoutTheCorrectionColumnStillStart) {
  TestCore t;
  make_old_database(t,
                    "CREATE TABLE kb_nodes (id TEXT PRIMARY KEY, org_id TEXT, document_id TEXT, title TEXT NOT NULL, "
                    "content TEXT NOT NULL DEFAULT '', aliases TEXT NOT NULL DEFAULT '[]', created_at TEXT, "
                    "updated_at TEXT);"
                    "INSERT INTO kb_nodes (id, title) VALUES ('n1', 'Chamber');");
  ASSERT_NO_THROW(t.setup());
  // The prefix is the full column name, so repairs of other kb_nodes columns in the same start do
  // not disturb the comparison.
  EXPECT_EQ(messages(*t.log, LogLevel::Warn, "schema repair: kb_nodes.supersedes_id"),
            std::vector<std::string>{"schema repair: kb_nodes.supersedes_id"});
  db::with_database(t->database(), [](db::Connection& c) {
    EXPECT_EQ(c.query_int("SELECT count(*) FROM sqlite_master WHERE name = 'idx_kb_nodes_supersedes'"), 1);
    EXPECT_EQ(c.query_text("SELECT title FROM kb_nodes WHERE id = 'n1'"), "Chamber");
  });
}

TEST(DriftRepairTest, AuditRecordHasAFreshIdAndItsFixedNames) {
  TestCore t;
  make_old_database(t, "CREATE TABLE sync_log (id TEXT PRIMARY KEY, kind TEXT NOT NULL, path TEXT, "
                       "peer_machine TEXT, report_json TEXT NOT NULL, created_at TEXT)");
  t.setup();
  db::DatabaseGuard guard(t->database());
  auto& conn = guard.conn();
  // Counted without a filter: the repair record is the only audit row after this start, which lets
  // the queries below do without a WHERE.
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM audit_log"), 1);
  auto id = conn.query_text("SELECT id FROM audit_log");
  ASSERT_TRUE(id);
  // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters. Index 14 follows 8 digits,
  // a hyphen, 4 digits and a hyphen, and is the version digit.
  EXPECT_EQ(id->size(), 36u);
  EXPECT_EQ((*id)[14], '4');  // a version 4 UUID
  EXPECT_EQ(conn.query_text("SELECT diff FROM audit_log"), R"({"added":["sync_log.space_id"],"unrepaired":[]})");
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM pragma_table_info('sync_log') WHERE name = 'space_id'"), 1);
}

// Both rows were written before the column existed. After the repair they must hold carried = 1,
// and the log gives their number.
TEST(DriftRepairTest, TombstonesFromBeforeTheCarriedColumnCountAsCarried) {
  TestCore t;
  make_old_database(t,
                    "CREATE TABLE sync_tombstones (table_name TEXT NOT NULL, record_id TEXT NOT NULL, deleted_at TEXT "
                    "NOT NULL, machine_id TEXT, space_id TEXT, PRIMARY KEY (table_name, record_id));"
                    "INSERT INTO sync_tombstones VALUES ('kb_nodes', 'a', 'x', NULL, NULL), "
                    "('kb_nodes', 'b', 'x', NULL, NULL);");
  t.setup();
  EXPECT_TRUE(t.log->contains(LogLevel::Warn, "schema repair: sync_tombstones.carried"));
  EXPECT_TRUE(t.log->contains(LogLevel::Info, "schema repair: 2 earlier deletion(s) marked as carried"));
  db::DatabaseGuard guard(t->database());
  EXPECT_EQ(guard.conn().query_int("SELECT count(*) FROM sync_tombstones WHERE carried = 1"), 2);
}

// Both documents start out as partial with [[1,2]], and the only node belongs to 'read'. After
// taught_version is added to kb_nodes, 'empty' must be reset while 'read' keeps its ranges, so the
// node alone makes the difference.
TEST(DriftRepairTest, AddedNodeColumnResetsRangesOfDocumentsWithoutNodes) {
  TestCore t;
  make_old_database(t, R"(
    CREATE TABLE kb_documents (id TEXT PRIMARY KEY, org_id TEXT NOT NULL, filename TEXT NOT NULL,
      original_name TEXT NOT NULL, mime_type TEXT NOT NULL, file_path TEXT NOT NULL, file_size INTEGER NOT NULL,
      file_hash TEXT, doc_kind TEXT, page_count INTEGER, structure_map TEXT, skim_summary TEXT, skim_model TEXT,
      extraction_state TEXT NOT NULL DEFAULT 'none', deep_read_ranges TEXT NOT NULL DEFAULT '[]',
      equipment_key TEXT, skim_cache TEXT, status TEXT NOT NULL DEFAULT 'uploaded', document_type TEXT,
      ai_classification_confidence REAL, ontology_node_id TEXT, uploaded_by TEXT NOT NULL, added_by TEXT,
      changed_by TEXT, created_at TEXT, updated_at TEXT);
    CREATE TABLE kb_nodes (id TEXT PRIMARY KEY, org_id TEXT, document_id TEXT, issue_id TEXT,
      source_page_start INTEGER, source_page_end INTEGER, source_section TEXT, parent_id TEXT,
      sort_order INTEGER NOT NULL DEFAULT 0, ontology_node_id TEXT, document_ontology_node_id TEXT,
      source TEXT NOT NULL DEFAULT 'document_extraction', node_type TEXT NOT NULL, title TEXT NOT NULL,
      content TEXT NOT NULL, content_format TEXT NOT NULL DEFAULT 'markdown', metadata TEXT NOT NULL DEFAULT '{}',
      confidence REAL NOT NULL DEFAULT 0.8, status TEXT NOT NULL DEFAULT 'pending_review', reviewed_by TEXT,
      reviewed_at TEXT, added_by TEXT, changed_by TEXT, version INTEGER NOT NULL DEFAULT 1,
      verified_by_user INTEGER NOT NULL DEFAULT 0, last_taught_at TEXT, spine_slot_id TEXT, consolidated_at TEXT,
      merged_into TEXT, aliases TEXT NOT NULL DEFAULT '[]', supersedes_id TEXT, created_at TEXT, updated_at TEXT);
    INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by,
      extraction_state, deep_read_ranges) VALUES
      ('empty', 'o', 'f', 'f', 'm', 'p', 1, 'u', 'partial', '[[1,2]]'),
      ('read', 'o', 'f', 'f', 'm', 'p', 1, 'u', 'partial', '[[1,2]]');
    INSERT INTO kb_nodes (id, document_id, node_type, title, content) VALUES ('n', 'read', 'fact', 'T', 'C');
  )");
  t.setup();
  EXPECT_TRUE(t.log->contains(LogLevel::Warn, "schema repair: kb_nodes.taught_version"));
  EXPECT_TRUE(t.log->contains(LogLevel::Warn, "schema repair: reset deep-read ranges on 1 document(s) that hold no nodes"));
  db::DatabaseGuard guard(t->database());
  auto& conn = guard.conn();
  // Joining both columns checks them in one comparison; a NULL in either would make the whole
  // result NULL and fail it.
  EXPECT_EQ(conn.query_text("SELECT deep_read_ranges || ' ' || extraction_state FROM kb_documents WHERE id = 'empty'"),
            "[] none");
  EXPECT_EQ(conn.query_text("SELECT deep_read_ranges || ' ' || extraction_state FROM kb_documents WHERE id = 'read'"),
            "[[1,2]] partial");
}

}  // namespace
}  // namespace zelt
