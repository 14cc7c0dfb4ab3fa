/*
 * Checks that rows deleted from the case, manual, knowledge node and link tables leave a full copy
 * in deleted_records, written by database triggers. The fixture tests seed a small web of linked
 * rows, delete some, and compare the copies with the live column lists. Two standalone tests start
 * elsewhere: one from a hand-written old database, one from an in-memory table wide enough to need
 * a nested JSON expression. The triggers must be in place before the DELETE, since a copy is made
 * only by a trigger that exists at that moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "seed/migrations.h"
#include "seed/migrations/recently_deleted.h"
#include "start_fixtures.h"

namespace zelt {
namespace {

using testing::query_int;
using testing::query_text;
using testing::run_sql;
using testing::TestCore;

struct DeletedRecord {
  std::string record_id;
  std::optional<std::string> org_id;
  Json row;
};

// Returns the copies of one table's rows, oldest first, as id is an autoincrement key. Tests index
// into the result, so they depend on that ORDER BY. A table without copies gives an empty vector.
std::vector<DeletedRecord> deleted_records(Core& core, const std::string& table) {
  std::vector<DeletedRecord> out;
  testing::with_db(core, [&](db::Connection& c) {
    c.for_each("SELECT record_id, org_id, row_json FROM deleted_records WHERE table_name = ?1 ORDER BY id", {table},
               [&](db::Statement& s) { out.push_back({s.text(0), s.optional_text(1), Json::parse(s.text(2))}); });
  });
  return out;
}

// Keeps the order in which the object lists its keys. Tests compare the result with a column list
// as vectors, so the right columns in the wrong order fail too.
std::vector<std::string> json_keys(const Json& object) {
  std::vector<std::string> out;
  for (const auto& [key, value] : object.items()) out.push_back(key);
  return out;
}

std::vector<std::string> columns_of(Core& core, const std::string& table) {
  return testing::with_db(core, [&](db::Connection& c) { return c.table_columns(table); });
}

class RecentlyDeletedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.setup();
    // n1 and n2 belong to manual d1, n3 to none, and both links end at n2. So deleting d1 reaches
    // l1 and l2, while deleting n3 reaches l2 alone. The rows refer to org-1 and user-1, which is
    // why setup() runs first.
    run_sql(*t, R"(
      INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by)
        VALUES ('d1', 'org-1', 'm.pdf', 'Manual.pdf', 'application/pdf', '/x/m.pdf', 10, 'user-1');
      INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content)
        VALUES ('n1', 'org-1', 'd1', 'fact', 'Belt', 'Check the belt'), ('n2', 'org-1', 'd1', 'fact', 'Motor', 'm'),
               ('n3', 'org-1', NULL, 'fact', 'Loose', 'l');
      INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES ('l1', 'n1', 'n2', 'explains'),
        ('l2', 'n3', 'n2', 'causes');
      INSERT INTO investigations (id, org_id, title, created_by, evidence)
        VALUES ('i1', 'org-1', 'Pump stalls', 'user-1', x'00ff');
      INSERT INTO investigation_links (investigation_id, entity_type, entity_id, link_role)
        VALUES ('i1', 'kb_node', 'n3', 'evidence');
      INSERT INTO chat_sessions (id, user_id, org_id, investigation_id) VALUES ('c1', 'user-1', 'org-1', 'i1');
    )");
  }
  TestCore t;
};

TEST_F(RecentlyDeletedTest, DeletedCaseKeepsEveryColumnItsLinksAndItsChats) {
  run_sql(*t, "DELETE FROM investigations WHERE id = 'i1'");
  const auto cases = deleted_records(*t, "investigations");
  ASSERT_EQ(cases.size(), 1u);
  EXPECT_EQ(cases[0].record_id, "i1");
  EXPECT_EQ(cases[0].org_id, "org-1");
  // Compares with the table as it stands after setup, so a column that the trigger leaves out
  // fails here without being named in the test.
  EXPECT_EQ(json_keys(cases[0].row), columns_of(*t, "investigations"));
  EXPECT_EQ(cases[0].row["title"], "Pump stalls");
  EXPECT_TRUE(cases[0].row["evidence"].is_null());  // a BLOB value is kept as null

  const auto links = deleted_records(*t, "investigation_links");
  ASSERT_EQ(links.size(), 1u);
  // The table has no single id, so record_id joins its four key values with '|'.
  EXPECT_EQ(links[0].record_id, "i1|kb_node|n3|evidence");
  EXPECT_EQ(links[0].org_id, std::nullopt);

  // Deleting the case clears the session's investigation_id, so the pair kept in
  // deleted_case_chats is what still ties chat c1 to case i1.
  EXPECT_EQ(query_text(*t, "SELECT case_id || ':' || chat_id FROM deleted_case_chats"), "i1:c1");
  EXPECT_EQ(query_text(*t, "SELECT coalesce(investigation_id, 'unbound') FROM chat_sessions WHERE id = 'c1'"),
            "unbound");
}

TEST_F(RecentlyDeletedTest, DeletedManualKeepsItselfItsKnowledgeAndItsLinks) {
  run_sql(*t, "DELETE FROM kb_documents WHERE id = 'd1'");
  const auto manuals = deleted_records(*t, "kb_documents");
  ASSERT_EQ(manuals.size(), 1u);
  EXPECT_EQ(manuals[0].record_id, "d1");
  EXPECT_EQ(manuals[0].org_id, "org-1");
  EXPECT_EQ(json_keys(manuals[0].row), columns_of(*t, "kb_documents"));
  EXPECT_EQ(manuals[0].row["original_name"], "Manual.pdf");
  EXPECT_EQ(manuals[0].row["file_size"], 10);

  const auto nodes = deleted_records(*t, "kb_nodes");
  // n1 and n2 go with d1 by cascade; n3 has a NULL document_id and stays.
  ASSERT_EQ(nodes.size(), 2u);
  for (const auto& n : nodes) {
    EXPECT_EQ(n.org_id, "org-1");
    EXPECT_EQ(json_keys(n.row), columns_of(*t, "kb_nodes"));
    EXPECT_EQ(n.row["document_id"], "d1");
  }
  // Both links touch a node of the manual.
  const auto links = deleted_records(*t, "kb_links");
  // l1 joins two deleted nodes and still gets just one copy; l2 is lost through n2 although its
  // source n3 survives.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].org_id, std::nullopt);  // a link has no space column of its own
  EXPECT_EQ(json_keys(links[0].row), columns_of(*t, "kb_links"));
}

TEST_F(RecentlyDeletedTest, DeletedNodeAndLinkAreKeptOnTheirOwn) {
  run_sql(*t, "DELETE FROM kb_links WHERE id = 'l1'");
  auto links = deleted_records(*t, "kb_links");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].record_id, "l1");
  EXPECT_EQ(links[0].row["link_type"], "explains");
  // The fixture sets no origin, so this is the column's default: the copy comes from the stored
  // row, not from the values of the INSERT.
  EXPECT_EQ(links[0].row["origin"], "legacy");

  run_sql(*t, "DELETE FROM kb_nodes WHERE id = 'n3'");
  const auto nodes = deleted_records(*t, "kb_nodes");
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].record_id, "n3");
  EXPECT_EQ(nodes[0].row["content"], "l");
  EXPECT_EQ(nodes[0].row["aliases"], "[]");
  EXPECT_EQ(deleted_records(*t, "kb_links").size(), 2u);  // its link went with it
  EXPECT_EQ(query_int(*t, "SELECT count(*) FROM deleted_records WHERE table_name = 'kb_documents'"), 0);
}

TEST_F(RecentlyDeletedTest, TriggersFollowTheColumnsAtTheNextStart) {
  run_sql(*t, "ALTER TABLE kb_links ADD COLUMN weight REAL");
  // The trigger text names its columns one by one, so weight is copied only once the migrations
  // have rebuilt the trigger.
  run_migrations(*t.core);
  run_sql(*t, "UPDATE kb_links SET weight = 0.5 WHERE id = 'l1'; DELETE FROM kb_links WHERE id = 'l1'");
  const auto links = deleted_records(*t, "kb_links");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].row["weight"], 0.5);
}

TEST(RecentlyDeletedOldLayoutTest, StaleTriggersOfAnOlderVersionAreReplacedAndEarlierCopiesKept) {
  TestCore t;
  // Has to come before setup(), which then migrates this database. The old kb_nodes has no source
  // column, and its trigger saves only the id, so a trigger left as it is would lose the rest of
  // the row.
  testing::write_old_database(t.data_dir, R"(
    CREATE TABLE deleted_records (id INTEGER PRIMARY KEY AUTOINCREMENT, table_name TEXT NOT NULL,
      record_id TEXT NOT NULL, org_id TEXT, row_json TEXT NOT NULL, machine_id TEXT,
      deleted_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')));
    INSERT INTO deleted_records (table_name, record_id, org_id, row_json) VALUES ('kb_nodes', 'n0', 'org-1', '{"id":"n0"}');
    CREATE TABLE kb_nodes (id TEXT PRIMARY KEY, org_id TEXT, document_id TEXT, issue_id TEXT, source_section TEXT,
      parent_id TEXT, sort_order INTEGER NOT NULL DEFAULT 0, ontology_node_id TEXT, node_type TEXT NOT NULL,
      title TEXT NOT NULL, content TEXT NOT NULL, content_format TEXT NOT NULL DEFAULT 'markdown',
      metadata TEXT NOT NULL DEFAULT '{}', confidence REAL NOT NULL DEFAULT 0.8,
      status TEXT NOT NULL DEFAULT 'pending_review', reviewed_by TEXT, reviewed_at TEXT,
      version INTEGER NOT NULL DEFAULT 1, supersedes_id TEXT, created_at TEXT NOT NULL DEFAULT (datetime('now')),
      updated_at TEXT NOT NULL DEFAULT (datetime('now')));
    CREATE TRIGGER keep_deleted_kb_nodes AFTER DELETE ON kb_nodes BEGIN
      INSERT INTO deleted_records (table_name, record_id, org_id, row_json)
        VALUES ('kb_nodes', OLD.id, OLD.org_id, json_object('id', OLD.id));
    END;
    INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n1', 'org-1', 'fact', 'Belt', 'Check');
  )");
  t.setup();
  EXPECT_EQ(testing::migration_problems(*t.log), std::vector<std::string>{});
  run_sql(*t, "DELETE FROM kb_nodes WHERE id = 'n1'");
  const auto nodes = deleted_records(*t, "kb_nodes");
  // One copy is the earlier n0, the other the new n1. Had the old trigger stayed active beside a
  // new one, n1 would appear twice and the count would be three.
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].row, Json::parse(R"({"id":"n0"})"));
  EXPECT_EQ(json_keys(nodes[1].row), columns_of(*t, "kb_nodes"));
  EXPECT_EQ(nodes[1].row.at("title"), "Belt");
  EXPECT_EQ(nodes[1].row.at("source"), "document_extraction");
}

TEST(RecentlyDeletedRowTest, RowsWiderThanFortyColumnsAreBuiltInGroups) {
  std::vector<std::string> columns = {"id", "org_id"};
  // With the name added below this makes 86 columns. Groups of 40 split them into 40, 40 and 6,
  // hence one json_object inside two json_set calls. Each column takes two arguments, and SQLite
  // limits the arguments of one call.
  for (int i = 0; i < 83; ++i) columns.push_back("c" + std::to_string(i));
  columns.push_back("it's");  // a name that needs quoting in both places

  const auto expression = migrations::deleted_row_json_expression(columns);
  EXPECT_TRUE(expression.starts_with("json_set(json_set(json_object('id', CASE WHEN typeof(OLD.\"id\") = 'blob' "
                                     "THEN NULL ELSE OLD.\"id\" END, "));
  // c0 sits at index 2, so c37 at index 39 ends the first group and c38 at index 40 opens the
  // second. json_set takes a path where json_object takes the bare name.
  EXPECT_NE(expression.find("'$.\"c38\"', CASE WHEN typeof(OLD.\"c38\")"), std::string::npos);
  EXPECT_NE(expression.find("'c37', CASE WHEN"), std::string::npos);

  auto conn = db::Connection::open_memory();
  std::string create = "CREATE TABLE wide (";
  std::string values = "INSERT INTO wide VALUES (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    create += (i ? ", " : "") + db::quote_identifier(columns[i]);
    values += i ? ", " : "";
    // Index 5 is c3, because id and org_id come first. The columns have no declared type, so the
    // value stays a BLOB.
    values += i == 5 ? "x'01'" : "'v" + std::to_string(i) + "'";
  }
  conn.exec_batch(create + ");" + values + ");" +
                  "CREATE TABLE deleted_records (id INTEGER PRIMARY KEY AUTOINCREMENT, table_name TEXT NOT NULL, "
                  "record_id TEXT NOT NULL, org_id TEXT, row_json TEXT NOT NULL);");
  const std::string_view key[] = {"id", "org_id"};
  conn.exec_batch(migrations::keep_deleted_trigger_sql("wide", key, columns));
  // SQLite does not use its quick whole-table clear when the table has delete triggers, so the
  // trigger still runs for the row.
  conn.exec_batch("DELETE FROM wide");

  EXPECT_EQ(conn.query_text("SELECT record_id || '/' || org_id FROM deleted_records"), "v0|v1/v1");
  const auto row = Json::parse(*conn.query_text("SELECT row_json FROM deleted_records"));
  EXPECT_EQ(json_keys(row), columns);
  EXPECT_TRUE(row.at("c3").is_null());  // the BLOB
  // c82 is index 84 and it's is index 85, so both lie in the third group.
  EXPECT_EQ(row.at("c82"), "v84");
  EXPECT_EQ(row.at("it's"), "v85");
}

}  // namespace
}  // namespace zelt
