/*
 * Covers writing a JSON row into a table whose columns may differ from the row's. present_columns
 * narrows the row's names to those the local table has, and upsert_row inserts those columns or,
 * on a conflict, updates the existing row. It returns the number of rows written, which is 0 when
 * the local row was left alone. The tests use a real database and read the stored values back,
 * because the conflict behaviour depends on the table's keys.
 */
#include <gtest/gtest.h>

#include "core/error.h"
#include "sync/merge/row_upsert.h"
#include "support/test_core.h"

namespace zelt::sync {
namespace {

TEST(RowUpsertTest, PresentColumnsAndPlaceholders) {
  const std::vector<std::string> local = {"id", "title", "content", "updated_at"};
  // The result is sorted by name, drops "unknown" because the table lacks it, and omits title
  // because the row lacks it.
  EXPECT_EQ(present_columns(Json{{"updated_at", 1}, {"id", 1}, {"unknown", 1}, {"content", 1}}, local),
            (std::vector<std::string>{"content", "id", "updated_at"}));
  // JSON that is not an object has no named columns.
  EXPECT_TRUE(present_columns(Json::array(), local).empty());
  EXPECT_EQ(sql_placeholders(0), "");
  EXPECT_EQ(sql_placeholders(1), "?");
  EXPECT_EQ(sql_placeholders(3), "?, ?, ?");
}

struct UpsertFixture : ::testing::Test {
  void SetUp() override { t.setup(); }
  template <class F>
  void with_db(F&& f) {
    db::with_database(t->database(), std::forward<F>(f));
  }
  testing::TestCore t;
};

TEST_F(UpsertFixture, InsertsThenUpdatesOnlyTheGivenColumns) {
  const auto& nodes = *find_synced_table("kb_nodes");
  with_db([&](db::Connection& c) {
    Json row = {{"id", "n-1"}, {"org_id", "org-1"}, {"node_type", "fact"}, {"title", "T"}, {"content", "C"},
                {"metadata", {{"$b64", "AQ=="}}}};
    auto columns = present_columns(row, c.table_columns("kb_nodes"));
    EXPECT_EQ(upsert_row(c, nodes, row, columns), 1);
    EXPECT_EQ(c.query_text("SELECT typeof(metadata) FROM kb_nodes WHERE id = 'n-1'"), "blob");

    // Sets one column that the update will name and one that it will not, so the two outcomes can
    // be told apart in a single query.
    c.run("UPDATE kb_nodes SET source_section = 'kept', issue_id = 'is-1' WHERE id = 'n-1'");
    Json update = {{"id", "n-1"}, {"node_type", "fact"}, {"title", "T2"}, {"content", "C2"}};
    // A given column the row lacks is written as NULL; columns not given keep their values.
    const std::vector<std::string> given = {"content", "id", "issue_id", "node_type", "title"};
    // issue_id is in the given list but not in the row, so it becomes NULL and reads as "-", while
    // source_section is in neither and stays "kept".
    EXPECT_EQ(upsert_row(c, nodes, update, given), 1);
    EXPECT_EQ(c.query_text("SELECT title || content || source_section || coalesce(issue_id, '-') FROM kb_nodes"),
              "T2C2kept-");
  });
}

TEST_F(UpsertFixture, OnlyKeyColumnsDoNothingOnConflict) {
  static constexpr std::string_view key[] = {"a", "b"};
  // Works on a copy of an existing descriptor, so only the table name and the key columns need
  // replacing.
  SyncedTable pairs = *find_synced_table("kb_nodes");
  pairs.table = "pairs";
  pairs.key_columns = key;
  with_db([&](db::Connection& c) {
    c.exec_batch("CREATE TABLE pairs (a TEXT, b TEXT, note TEXT, PRIMARY KEY (a, b))");
    c.run("INSERT INTO pairs VALUES ('x', 'y', 'kept')");
    const std::vector<std::string> key_only = {"a", "b"};
    // With nothing but key columns there is no value left to update, so the existing row is
    // skipped and the count is 0.
    EXPECT_EQ(upsert_row(c, pairs, Json{{"a", "x"}, {"b", "y"}}, key_only), 0);
    EXPECT_EQ(c.query_text("SELECT note FROM pairs"), "kept");
    EXPECT_EQ(upsert_row(c, pairs, Json{{"a", "x"}, {"b", "z"}}, key_only), 1);
    const std::vector<std::string> with_note = {"a", "b", "note"};
    // The same key conflicts again, but note is not a key column, so this time the row is updated
    // and counted.
    EXPECT_EQ(upsert_row(c, pairs, Json{{"a", "x"}, {"b", "y"}, {"note", "new"}}, with_note), 1);
    EXPECT_EQ(c.query_text("SELECT note FROM pairs WHERE b = 'y'"), "new");
  });
}

TEST_F(UpsertFixture, CaseLinkDifferingOnlyInRoleKeepsTheLocalRow) {
  const auto& links = *find_synced_table("investigation_links");
  with_db([&](db::Connection& c) {
    c.run("INSERT INTO investigations (id, org_id, title, created_by) VALUES ('i-1', 'org-1', 'Case', 'user-1')");
    c.run("INSERT INTO investigation_links VALUES ('i-1', 'issue', 'is-1', 'cause')");
    Json incoming = {{"investigation_id", "i-1"}, {"entity_type", "issue"}, {"entity_id", "is-1"},
                     {"link_role", "symptom"}};
    auto columns = present_columns(incoming, c.table_columns("investigation_links"));
    // The record key (four columns) is new here, but the primary key (three) is taken.
    EXPECT_EQ(upsert_row(c, links, incoming, columns), 0);
    EXPECT_EQ(c.query_text("SELECT group_concat(link_role) FROM investigation_links"), "cause");

    // A new entity_id frees the primary key as well, so the same columns now insert a second row.
    incoming["entity_id"] = "is-2";
    EXPECT_EQ(upsert_row(c, links, incoming, columns), 1);
    EXPECT_EQ(c.query_int("SELECT count(*) FROM investigation_links"), 2);
  });
}

TEST_F(UpsertFixture, RefusesNamesThatAreNotColumnNames) {
  const auto& nodes = *find_synced_table("kb_nodes");
  with_db([&](db::Connection& c) {
    // Column names become part of the SQL text and cannot be bound as parameters, so upsert_row
    // has to reject a name like this before running anything.
    const std::vector<std::string> bad = {"id", "title) VALUES ('x'); DROP TABLE kb_nodes; --"};
    EXPECT_THROW(upsert_row(c, nodes, Json{{"id", "n"}}, bad), AppError);
    // Finding columns shows that the table is still there.
    EXPECT_FALSE(c.table_columns("kb_nodes").empty());
  });
}

}  // namespace
}  // namespace zelt::sync
