#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/error.h"
#include "seed/embedded_sql.h"
#include "seed/expected_schema.h"
#include "support/test_core.h"
#include "sync/tables/synced_tables.h"

namespace zelt {
namespace {

using testing::expected_schema;
using testing::ExpectedColumn;
using testing::ExpectedTable;

struct ActualColumn {
  std::string name, type;
  int notnull;
  std::optional<std::string> default_value;
  int pk;
};

// Rows come in table order, which callers rely on when they pair columns by index. The name
// notnull is quoted because it is an SQL keyword. An unknown table gives no rows and so an empty
// vector, not an error.
std::vector<ActualColumn> columns_of(db::Connection& conn, const std::string& table) {
  std::vector<ActualColumn> out;
  conn.for_each("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)", {table},
                [&](db::Statement& s) {
                  out.push_back({s.text(0), s.text(1), static_cast<int>(s.integer(2)), s.optional_text(3),
                                 static_cast<int>(s.integer(4))});
                });
  return out;
}

// Uses EXPECT throughout, so one run reports each property that differs. The trace adds the table
// and column, such as kb_nodes.title, to those messages.
void expect_column(const ActualColumn& a, const ExpectedColumn& e, const std::string& table) {
  SCOPED_TRACE(table + "." + e.name);
  EXPECT_EQ(a.name, e.name);
  EXPECT_EQ(a.type, e.type);
  EXPECT_EQ(a.notnull, e.notnull);
  // A null pointer stands for no default and has to become nullopt, since a std::string must not
  // be built from null.
  EXPECT_EQ(a.default_value, e.default_value ? std::optional<std::string>(e.default_value) : std::nullopt);
  EXPECT_EQ(a.pk, e.pk);
}

// Picks the columns whose later flag equals the argument, in their listed order. The pointers
// refer into t.columns, so they are valid only while t is.
std::vector<const ExpectedColumn*> schema_columns(const ExpectedTable& t, bool later) {
  std::vector<const ExpectedColumn*> out;
  for (const auto& c : t.columns)
    if (c.later == later) out.push_back(&c);
  return out;
}

void expect_foreign_keys(db::Connection& conn, const ExpectedTable& t) {
  std::set<std::string> later;
  for (const auto* c : schema_columns(t, true)) later.insert(c->name);
  std::multiset<std::string> actual, expected;
  conn.for_each("SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?1)", {t.name},
                [&](db::Statement& s) {
                  if (later.count(s.text(0))) return;
                  actual.insert(s.text(0) + " -> " + s.text(1) + "(" + s.text(2) + ") " + s.text(3));
                });
  for (const auto& f : t.foreign_keys)
    expected.insert(std::string(f.from) + " -> " + f.table + "(" + f.to + ") " + f.on_delete);
  EXPECT_EQ(actual, expected) << t.name;
}

TEST(SchemaTest, SchemaTextMakesExactlyTheTablesAndColumns) {
  auto conn = db::Connection::open_memory();
  conn.exec_batch(embedded::sql_schema());

  std::vector<std::string> tables, expected_names;
  // rowid order is creation order here, so expected_schema() has to list the tables in the order
  // the schema text creates them. The name filter drops SQLite's own tables, such as the
  // sqlite_sequence that AUTOINCREMENT brings in.
  conn.for_each("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
                {}, [&](db::Statement& s) { tables.push_back(s.text(0)); });
  for (const auto& t : expected_schema()) expected_names.push_back(t.name);
  EXPECT_EQ(tables, expected_names);

  for (const auto& t : expected_schema()) {
    auto actual = columns_of(conn, t.name);
    auto expected = schema_columns(t, false);
    // Has to stop the test on a mismatch, because the loop below indexes both vectors by the size
    // of one.
    ASSERT_EQ(actual.size(), expected.size()) << t.name;
    for (std::size_t i = 0; i < actual.size(); ++i) expect_column(actual[i], *expected[i], t.name);
    expect_foreign_keys(conn, t);
  }
}

// A second run must neither fail on objects that already exist nor add new ones. The count takes
// in tables, indexes and triggers alike, so an extra object of any kind shows.
TEST(SchemaTest, SchemaTextRunsTwiceWithoutChange) {
  auto conn = db::Connection::open_memory();
  conn.exec_batch(embedded::sql_schema());
  auto before = conn.query_int("SELECT count(*) FROM sqlite_master");
  conn.exec_batch(embedded::sql_schema());
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM sqlite_master"), before);
}

TEST(SchemaTest, SetUpLeavesEveryTableWithItsColumns) {
  testing::TestCore t;
  t.setup();
  {
    db::DatabaseGuard guard(t->database());
    auto& conn = guard.conn();
    for (const auto& table : expected_schema()) {
      auto actual = columns_of(conn, table.name);
      auto first = schema_columns(table, false);
      auto later = schema_columns(table, true);
      // Guards the loop below, which reads actual up to first.size().
      ASSERT_GE(actual.size(), first.size()) << table.name;
      for (std::size_t i = 0; i < first.size(); ++i) expect_column(actual[i], *first[i], table.name);
      // Columns the migrations add come after those of the schema text, in their order.
      if (actual.size() > first.size()) {
        // A table with extra columns must have its full set of later ones. With 10 schema-text
        // columns and 2 later ones, 12 passes and 11 stops the test before the offset below could
        // run past the end.
        ASSERT_EQ(actual.size(), first.size() + later.size()) << table.name;
        for (std::size_t i = 0; i < later.size(); ++i)
          expect_column(actual[first.size() + i], *later[i], table.name);
      }
      expect_foreign_keys(conn, table);
    }
  }
}

struct ExpectedIndex {
  const char* name;
  const char* table;
  bool unique;
  std::vector<std::string> columns;
};

TEST(SchemaTest, IndexesOfTheSchemaText) {
  // The name lists are compared whole, so an index added to the schema text needs an entry here
  // too. Column order within an entry counts as well.
  const std::vector<ExpectedIndex> indexes = {
      {"idx_space_members_user", "space_members", false, {"user_id", "status"}},
      {"idx_workspace_chunks_path", "workspace_chunks", false, {"org_id", "path"}},
      {"idx_lookup_misses_org", "lookup_misses", false, {"org_id", "created_at"}},
      {"idx_chat_attachments_message", "chat_attachments", false, {"message_id"}},
      {"idx_chat_attachments_session", "chat_attachments", false, {"session_id"}},
      {"idx_workflow_profiles_org", "workflow_profiles", false, {"org_id", "scope", "is_active"}},
      {"idx_equipment_registry_key", "equipment_registry", true, {"org_id", "equipment_key"}},
      {"idx_spine_slots_equipment", "spine_slots", false, {"org_id", "equipment_key"}},
      {"idx_versions_file", "versions", false, {"org_id", "kind", "path", "taken_at"}},
      {"idx_versions_record", "versions", false, {"org_id", "kind", "table_name", "record_id", "taken_at"}},
      {"idx_deleted_records_space", "deleted_records", false, {"org_id", "deleted_at"}},
      {"idx_deleted_records_record", "deleted_records", false, {"table_name", "record_id"}},
      {"idx_deleted_case_chats_case", "deleted_case_chats", false, {"case_id"}},
      {"idx_sync_conflicts_open", "sync_conflicts", false, {"resolved_at", "created_at"}},
      {"idx_sync_log_created", "sync_log", false, {"created_at"}},
  };
  auto conn = db::Connection::open_memory();
  conn.exec_batch(embedded::sql_schema());
  std::vector<std::string> names;
  // sql is NULL for the indexes SQLite makes by itself for PRIMARY KEY and UNIQUE constraints, so
  // those stay out of the comparison.
  conn.for_each("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name", {},
                [&](db::Statement& s) { names.push_back(s.text(0)); });
  std::vector<std::string> expected_names;
  for (const auto& i : indexes) expected_names.push_back(i.name);
  // The entries above are not in name order, while the query returns its names sorted.
  std::sort(expected_names.begin(), expected_names.end());
  EXPECT_EQ(names, expected_names);
  for (const auto& i : indexes) {
    EXPECT_EQ(conn.query_text("SELECT tbl_name FROM sqlite_master WHERE name = ?1", {i.name}), i.table);
    std::vector<std::string> cols;
    // seqno is the column's place within the index, so this checks order as well as membership.
    conn.for_each("SELECT name FROM pragma_index_info(?1) ORDER BY seqno", {i.name},
                  [&](db::Statement& s) { cols.push_back(s.text(0)); });
    EXPECT_EQ(cols, i.columns) << i.name;
    auto unique = conn.query_int("SELECT \"unique\" FROM pragma_index_list(?1) WHERE name = ?2", {i.table, i.name});
    EXPECT_EQ(unique, i.unique ? 1 : 0) << i.name;
  }
}

TEST(SchemaTest, ChecksAcceptOnlyTheirValues) {
  struct Case {
    const char* sql;
    bool accepted;
  };
  // The cases share one database and run in order. The inferred_files row with id 3 is refused
  // because id 1 already holds equipment 'e' with path 'p'; its own id is new, so the primary key
  // is not the cause. The allowed roles differ by table: 'reader' is refused in space_members but
  // accepted in space_host_members. A NULL role in space_host_me is accepted, and SQL lets a CHECK
  // pass when it evaluates to NULL.
  const Case cases[] = {
      {"INSERT INTO space_members(space_id, user_id, role) VALUES ('o', 'a', 'owner')", true},
      {"INSERT INTO space_members(space_id, user_id, role) VALUES ('o', 'b', 'reader')", false},
      {"INSERT INTO space_members(space_id, user_id, status) VALUES ('o', 'c', 'gone')", false},
      {"INSERT INTO space_host_members(space_id, login, role) VALUES ('o', 'a', 'reader')", true},
      {"INSERT INTO space_host_members(space_id, login, role) VALUES ('o', 'b', 'admin')", false},
      {"INSERT INTO space_host_me(space_id, user_id, login, role, checked_at) VALUES ('o', 'a', 'l', NULL, 'x')",
       true},
      {"INSERT INTO space_host_me(space_id, user_id, login, role, checked_at) VALUES ('o', 'b', 'l', 'x', 'x')",
       false},
      {"INSERT INTO lookup_misses(id, org_id, tool, asked, kind) VALUES ('1', 'o', 't', 'q', 'empty')", true},
      {"INSERT INTO lookup_misses(id, org_id, tool, asked, kind) VALUES ('2', 'o', 't', 'q', 'other')", false},
      {"INSERT INTO sync_conflicts(id, table_name, record_id, kept, local_json, remote_json) "
       "VALUES ('1', 't', 'r', 'remote', '{}', '{}')",
       true},
      {"INSERT INTO sync_conflicts(id, table_name, record_id, kept, local_json, remote_json) "
       "VALUES ('2', 't', 'r', 'both', '{}', '{}')",
       false},
      {"INSERT INTO sync_log(id, kind, report_json) VALUES ('1', 'sync', '{}')", true},
      {"INSERT INTO sync_log(id, kind, report_json) VALUES ('2', 'push', '{}')", false},
      {"INSERT INTO versions(id, org_id, kind, reason, content) VALUES ('1', 'o', 'record', 'agent', '')", true},
      {"INSERT INTO versions(id, org_id, kind, reason, content) VALUES ('2', 'o', 'row', 'agent', '')", false},
      {"INSERT INTO workflow_profiles(id, org_id, scope, name, profile_json) VALUES ('1', 'o', 'user', 'n', '{}')",
       true},
      {"INSERT INTO workflow_profiles(id, org_id, scope, name, profile_json) VALUES ('2', 'o', 'team', 'n', '{}')",
       false},
      {"INSERT INTO inferred_files(id, org_id, equipment_id, file_path, title, scope_level, content) "
       "VALUES ('1', 'o', 'e', 'p', 't', 'chain', '')",
       true},
      {"INSERT INTO inferred_files(id, org_id, equipment_id, file_path, title, scope_level, content) "
       "VALUES ('2', 'o', 'e', 'q', 't', 'summary', '')",
       false},
      // One file per equipment node and path.
      {"INSERT INTO inferred_files(id, org_id, equipment_id, file_path, title, scope_level, content) "
       "VALUES ('3', 'o', 'e', 'p', 't', 'detail', '')",
       false},
      // Tables without a key keep the same pair twice.
      {"INSERT INTO issue_labels(issue_id, label_id) VALUES ('i', 'l'), ('i', 'l')", true},
  };
  auto conn = db::Connection::open_memory();
  conn.exec_batch(embedded::sql_schema());  // foreign keys stay off here: only the checks are tested
  for (const auto& c : cases) {
    bool accepted = true;
    // Any AppError counts as a refusal, even one caused by a misspelled column. A new refused case
    // should therefore differ from an accepted one only in the value under test.
    try {
      conn.run(c.sql);
    } catch (const AppError&) {
      accepted = false;
    }
    EXPECT_EQ(accepted, c.accepted) << c.sql;
  }
}

TEST(SchemaTest, DeletionsCascadeOrClearReferences) {
  testing::TestCore t;
  t.setup();
  {
    db::DatabaseGuard guard(t->database());
    auto& conn = guard.conn();
    // Parents come before their children because foreign keys are enforced here: the vendor before
    // its model, the model before its instance. org-1, user-1 and lbl-hw are not inserted, as
    // setup provides them.
    conn.exec_batch(R"(
      INSERT INTO issues(id, org_id, title, reporter_id) VALUES ('i1', 'org-1', 'Leak', 'user-1');
      INSERT INTO issue_labels(issue_id, label_id) VALUES ('i1', 'lbl-hw');
      INSERT INTO issue_embeddings(id, issue_id, embedding, chunk_text) VALUES ('e1', 'i1', x'00', 't');
      INSERT INTO vendors(id, name) VALUES ('v1', 'V');
      INSERT INTO equipment_models(id, vendor_id, name) VALUES ('m1', 'v1', 'M');
      INSERT INTO equipment_instances(id, model_id, org_id) VALUES ('t1', 'm1', 'org-1');
      INSERT INTO equipment_events(id, equipment_instance_id, event_type, occurred_at, issue_id)
        VALUES ('ev1', 't1', 'alarm', 'now', 'i1');
      INSERT INTO kb_documents(id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by)
        VALUES ('d1', 'org-1', 'f', 'f', 'application/pdf', 'p', 1, 'user-1');
      INSERT INTO kb_nodes(id, org_id, document_id, node_type, title, content) VALUES ('n1', 'org-1', 'd1', 'fact', 'T', 'C');
      INSERT INTO kb_nodes(id, org_id, node_type, title, content) VALUES ('n2', 'org-1', 'fact', 'T2', 'C2');
      INSERT INTO kb_links(id, source_node_id, target_node_id, link_type) VALUES ('l1', 'n2', 'n1', 'rel');
      INSERT INTO kb_reviews(id, node_id, reviewer_id, action) VALUES ('r1', 'n1', 'user-1', 'approve');
      INSERT INTO investigations(id, org_id, title, created_by) VALUES ('c1', 'org-1', 'Case', 'user-1');
      INSERT INTO investigation_links(investigation_id, entity_type, entity_id, link_role) VALUES ('c1', 'issue', 'i1', 'about');
      INSERT INTO chat_sessions(id, user_id, org_id) VALUES ('s1', 'user-1', 'org-1');
      INSERT INTO chat_messages(id, session_id, role, content) VALUES ('cm1', 's1', 'user', 'hi');
      INSERT INTO chat_attachments(id, session_id, message_id, filename, mime_type, size_bytes, storage_path)
        VALUES ('a1', 's1', 'cm1', 'f.png', 'image/png', 1, 'p');
      INSERT INTO chat_session_summaries(session_id, up_to_message_id, summary_text) VALUES ('s1', 'cm1', 's');
    )");
    // Counts the whole table, so rows seeded by setup would count too. count(*) yields a row even
    // for an empty table, so the optional has a value.
    auto count = [&](const char* table) { return *conn.query_int(std::string("SELECT count(*) FROM ") + table); };

    conn.run("DELETE FROM issues WHERE id = 'i1'");
    EXPECT_EQ(count("issue_labels"), 0);
    EXPECT_EQ(count("issue_embeddings"), 0);
    // The event outlives the issue: its reference is cleared instead of the row being deleted.
    EXPECT_EQ(conn.query_value("SELECT issue_id FROM equipment_events WHERE id = 'ev1'"), std::nullopt);

    conn.run("DELETE FROM kb_documents WHERE id = 'd1'");
    // d1 takes n1 along, and n1 takes link l1 and review r1. n2 has no document, so it stays as
    // the one remaining node even though it was the link's source.
    EXPECT_EQ(count("kb_nodes"), 1);
    EXPECT_EQ(count("kb_links"), 0);
    EXPECT_EQ(count("kb_reviews"), 0);

    conn.run("DELETE FROM investigations WHERE id = 'c1'");
    EXPECT_EQ(count("investigation_links"), 0);

    conn.run("DELETE FROM chat_sessions WHERE id = 's1'");
    EXPECT_EQ(count("chat_messages"), 0);
    EXPECT_EQ(count("chat_attachments"), 0);
    EXPECT_EQ(count("chat_session_summaries"), 0);

    // Comes last because the steps above need rows of org-1. n2 and t1 are still present, so
    // kb_nodes and equipment_instances have a row to lose.
    conn.run("DELETE FROM organizations WHERE id = 'org-1'");
    for (const char* table : {"teams", "users", "workflow_definitions", "workflow_steps", "labels", "categories",
                              "severities", "kb_nodes", "equipment_instances"})
      EXPECT_EQ(count(table), 0) << table;
  }
}

TEST(SchemaTest, DeletingASyncedRowWritesItsTombstone) {
  testing::TestCore t;
  t.setup();
  {
    db::DatabaseGuard guard(t->database());
    auto& conn = guard.conn();
    std::vector<std::string> triggers;
    conn.for_each("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'sync_tomb_%'", {},
                  [&](db::Statement& s) { triggers.push_back(s.text(0)); });
    // The fixed count and the lookups complement each other: the loop finds a synced table without
    // a trigger, the count a surplus trigger. Adding a synced table means raising this number.
    EXPECT_EQ(triggers.size(), 21u);
    for (const auto& table : sync::synced_tables())
      EXPECT_NE(std::find(triggers.begin(), triggers.end(), "sync_tomb_" + std::string(table.table)), triggers.end());

    // The investigation_links insert has no column list, so it depends on the table having exactly
    // four columns. Both child rows are deleted directly while their parents remain, so the
    // tombstones checked next do not come from a cascade.
    conn.exec_batch(R"(
      INSERT INTO investigations(id, org_id, title, created_by) VALUES ('c1', 'org-1', 'Case', 'user-1');
      INSERT INTO investigation_links VALUES ('c1', 'issue', 'i9', 'cause');
      INSERT INTO chat_sessions(id, user_id, org_id) VALUES ('s1', 'user-1', 'org-1');
      INSERT INTO chat_session_summaries(session_id, up_to_message_id, summary_text) VALUES ('s1', 'm', 's');
      DELETE FROM investigation_links;
      DELETE FROM chat_session_summaries;
    )");
    // A key of several columns is joined with '|' into record_id, while a summary is identified by
    // its session alone, hence plain s1 below.
    EXPECT_EQ(conn.query_int("SELECT count(*) FROM sync_tombstones WHERE table_name = 'investigation_links' AND "
                             "record_id = 'c1|issue|i9|cause' AND carried = 0"),
              1);
    EXPECT_EQ(conn.query_int("SELECT count(*) FROM sync_tombstones WHERE table_name = 'chat_session_summaries' AND "
                             "record_id = 's1'"),
              1);

    // Deleted, re-made, deleted again: still one row, written afresh.
    conn.run("DELETE FROM investigations WHERE id = 'c1'");
    // Gives the tombstone values that the second deletion must overwrite: carried has to go from 1
    // back to 0, and deleted_at from 'old' to a fresh time.
    conn.run("UPDATE sync_tombstones SET carried = 1, deleted_at = 'old' WHERE record_id = 'c1'");
    conn.run("INSERT INTO investigations(id, org_id, title, created_by) VALUES ('c1', 'org-1', 'Case', 'user-1')");
    conn.run("DELETE FROM investigations WHERE id = 'c1'");
    // A trigger that skipped an existing tombstone would also leave one row, so it takes the
    // checks on carried and deleted_at to prove the rewrite.
    EXPECT_EQ(conn.query_int("SELECT count(*) FROM sync_tombstones WHERE record_id = 'c1'"), 1);
    EXPECT_EQ(conn.query_int("SELECT carried FROM sync_tombstones WHERE record_id = 'c1'"), 0);
    auto at = conn.query_text("SELECT deleted_at FROM sync_tombstones WHERE record_id = 'c1'");
    // Stops the test before the dereferences below if no time was stored.
    ASSERT_TRUE(at);
    // 10 characters of date, the T, 12 of time and the Z make 24, whereas the 'old' set above has
    // 3.
    EXPECT_EQ(at->size(), 24u) << *at;  // YYYY-MM-DDTHH:MM:SS.mmmZ
    EXPECT_EQ(at->back(), 'Z');
  }
}

// A REPLACE removes the old row without firing delete triggers (recursive
// triggers stay off), so the row, which still exists, is never sent as deleted.
TEST(SchemaTest, ReplacingASyncedRowWritesNoTombstone) {
  testing::TestCore t;
  t.setup();
  {
    db::DatabaseGuard guard(t->database());
    auto& conn = guard.conn();
    conn.run("INSERT INTO ontology_nodes(id, org_id, name, node_type) VALUES ('o1', 'org-1', 'Etcher', 'tool')");
    conn.run("INSERT OR REPLACE INTO ontology_nodes(id, org_id, name, node_type) VALUES ('o1', 'org-1', 'E2', 'tool')");
    // Counts the whole table, so it also relies on setup leaving no tombstones behind.
    EXPECT_EQ(conn.query_int("SELECT count(*) FROM sync_tombstones"), 0);
    // Shows that the replacement took place, since an insert without effect would leave zero
    // tombstones as well.
    EXPECT_EQ(conn.query_text("SELECT name FROM ontology_nodes WHERE id = 'o1'"), "E2");
  }
}

}  // namespace
}  // namespace zelt
