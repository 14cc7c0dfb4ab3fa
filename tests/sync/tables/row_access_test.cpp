/*
 * Tests the helpers that read and write single rows by key: seen stamps, key clauses, bound
 * values, whole rows as JSON and the user behind a space. Tests that need a database open one
 * through TestCore, and setup runs before anything touches it. Absent data reads as an empty
 * result, while a failing statement in execute_with_values throws.
 */
#include <gtest/gtest.h>

#include "sync/tables/row_access.h"
#include "sync/scope_and_rows_fixture.h"

namespace zelt::sync {
namespace {

TEST(RowAccessTest, SeenStamps) {
  testing::TestCore t;
  t.setup();
  db::with_database(t->database(), [](db::Connection& c) {
    c.run("INSERT INTO sync_seen (table_name, record_id, ts) VALUES ('kb_nodes', 'n-1', '2026-01-01')");
    EXPECT_EQ(read_seen_stamp(c, "kb_nodes", "n-1"), "2026-01-01");
    EXPECT_FALSE(read_seen_stamp(c, "kb_nodes", "never"));
    EXPECT_FALSE(read_seen_stamp(c, "kb_links", "n-1"));
    // Without the table the query itself fails, though the same lookup succeeded above.
    c.exec_batch("DROP TABLE sync_seen");
    EXPECT_FALSE(read_seen_stamp(c, "kb_nodes", "n-1"));  // an error reads as none
  });
}

TEST(RowAccessTest, KeyClauseAndValues) {
  const std::string_view cols[] = {"investigation_id", "entity_type"};
  EXPECT_EQ(key_where_clause(cols), "investigation_id = ? AND entity_type = ?");
  const std::string_view one[] = {"id"};
  EXPECT_EQ(key_where_clause(one), "id = ?");
  // Values follow the order of cols, not of the object: the blob for investigation_id comes first,
  // then true as 1. A column the object lacks gives NULL, so the list stays as long as cols.
  auto values = row_values_for_columns(Json{{"entity_type", true}, {"investigation_id", {{"$b64", "AQ=="}}}}, cols);
  EXPECT_EQ(values, (std::vector<db::Value>{db::Value(db::Blob{"\x01"}), db::Value(1)}));
  EXPECT_EQ(row_values_for_columns(Json::object(), one), std::vector<db::Value>{db::Value()});
}

TEST(RowAccessTest, ReadRowAndExecute) {
  testing::TestCore t;
  t.setup();
  testing_rows::add_two_spaces(*t);
  db::with_database(t->database(), [](db::Connection& c) {
    const auto& embeddings = *find_synced_table("kb_embeddings");
    // The extra member "other" is no obstacle to finding the row.
    auto row = read_row_json(c, embeddings, Json{{"id", "e-1"}, {"other", 1}});
    ASSERT_TRUE(row);
    EXPECT_EQ(dump_compact((*row)["embedding"]), R"({"$b64":"AP8Q"})");
    EXPECT_EQ((*row)["chunk_index"], 0);
    EXPECT_EQ(row->begin().key(), "id");  // the table's column order
    EXPECT_FALSE(read_row_json(c, embeddings, Json{{"id", "absent"}}));

    const auto& links = *find_synced_table("investigation_links");
    // A key object that names just investigation_id finds no row and does not throw.
    EXPECT_FALSE(read_row_json(c, links, Json{{"investigation_id", "i"}}));

    // The result is the number of changed rows, here the two nodes of team-a.
    EXPECT_EQ(execute_with_values(c, "UPDATE kb_nodes SET title = ?1 WHERE org_id = ?2",
                                  {db::Value("T"), db::Value("team-a")}),
              2);
    EXPECT_THROW(execute_with_values(c, "UPDATE nothing SET x = 1", {}), AppError);
  });
}

TEST(RowAccessTest, SpaceUser) {
  testing::TestCore t;
  t.setup();
  testing_rows::add_two_spaces(*t);
  db::with_database(t->database(), [](db::Connection& c) {
    // This gives org-1 a second user whose id sorts before "user-1", so the check on org-1 also
    // shows that the pick does not go by the smallest id.
    c.run("INSERT INTO users (id, org_id, name, email) VALUES ('team-a', 'org-1', 'Self', 's@x')");
    EXPECT_EQ(find_space_user(c, "team-a"), "team-a");  // the user named like the space
    EXPECT_EQ(find_space_user(c, "org-1"), "user-1");   // the first user of the organization
    EXPECT_EQ(find_space_user(c, "team-b"), "team-b");  // no user at all
  });
}

}  // namespace
}  // namespace zelt::sync
