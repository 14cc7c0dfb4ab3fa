/*
 * Tests which space a row belongs to, for rows that arrive as JSON and for rows already stored.
 * Rows carry their space in org_id or get it from rows they point to, such as the nodes of a link
 * or the session of a message. The last test lists the other spaces first and then passes that
 * result to check_row_scope, which tells whether a stored row lives in one of them.
 */
#include <gtest/gtest.h>

#include "sync/scope_and_rows_fixture.h"
#include "sync/tables/scope_tests.h"

namespace zelt::sync {
namespace {

// Holds a core with the two-space rows in place. The constructor runs setup before it adds the
// rows, since they need the database.
struct ScopeDb {
  testing::TestCore t;
  ScopeDb() {
    t.setup();
    testing_rows::add_two_spaces(*t);
  }
  // Passes f an open connection to the test database.
  template <class F>
  void run(F&& f) {
    db::with_database(t->database(), std::forward<F>(f));
  }
};

// The columns the local table really has, as the set that incoming_row_in_space expects.
std::set<std::string> columns_of(db::Connection& c, std::string_view table) {
  auto cols = c.table_columns(table);
  return {cols.begin(), cols.end()};
}

TEST(ScopeTestsTest, IncomingRowsInTwoSpaces) {
  ScopeDb s;
  s.run([](db::Connection& c) {
    struct Case {
      std::string table;
      Json row;
      std::string space;
      bool in;
    };
    // A link is in a space when both of its nodes are: a1 to a2 is in team-a, while a1 to b1 is in
    // neither team. A message follows its session, so the unknown "s-new" puts it nowhere. A
    // kb_nodes row with a NULL org_id belongs to the personal spaces org-1 and org-2, but the same
    // NULL in equipment_registry belongs to no space.
    const Case cases[] = {
        {"kb_links", {{"id", "x"}, {"source_node_id", "a1"}, {"target_node_id", "a2"}}, "team-a", true},
        {"kb_links", {{"id", "x"}, {"source_node_id", "a1"}, {"target_node_id", "a2"}}, "team-b", false},
        {"kb_links", {{"id", "x"}, {"source_node_id", "a1"}, {"target_node_id", "b1"}}, "team-a", false},
        {"kb_links", {{"id", "x"}, {"source_node_id", "a1"}, {"target_node_id", "b1"}}, "team-b", false},
        {"chat_messages", {{"id", "m"}, {"session_id", "s-a"}}, "team-a", true},
        {"chat_messages", {{"id", "m"}, {"session_id", "s-a"}}, "team-b", false},
        {"chat_messages", {{"id", "m"}, {"session_id", "s-new"}}, "team-a", false},
        {"kb_nodes", {{"id", "n"}, {"org_id", nullptr}}, "org-1", true},
        {"kb_nodes", {{"id", "n"}}, "org-2", true},  // absent reads as NULL
        {"kb_nodes", {{"id", "n"}, {"org_id", nullptr}}, "team-a", false},
        {"kb_nodes", {{"id", "n"}, {"org_id", "team-a"}}, "team-a", true},
        {"equipment_registry", {{"id", "r"}, {"org_id", "team-b"}}, "team-b", true},
        {"equipment_registry", {{"id", "r"}}, "team-b", false},  // NULL org_id: in no space
        {"kb_embeddings", {{"id", "e"}, {"node_id", "a2"}}, "team-a", true},
    };
    for (const auto& k : cases) {
      // The lookup result is dereferenced unchecked, so a table named in the cases has to be a
      // synced one.
      const auto& table = *find_synced_table(k.table);
      EXPECT_EQ(incoming_row_in_space(c, table, k.row, columns_of(c, k.table), k.space), k.in)
          << k.table << " " << dump_compact(k.row) << " in " << k.space;
    }
    // No local column occurs in the filter: no, without a query.
    EXPECT_FALSE(incoming_row_in_space(c, *find_synced_table("kb_links"), Json::object(), {"zzz"}, "team-a"));
  });
}

TEST(ScopeTestsTest, StoredRows) {
  ScopeDb s;
  s.run([](db::Connection& c) {
    const auto& nodes = *find_synced_table("kb_nodes");
    const auto& links = *find_synced_table("kb_links");
    // The last argument is the answer the caller wants, and the result says whether a stored row
    // gives it. For a1, true matches in team-a and false matches in team-b.
    EXPECT_TRUE(stored_row_in_space(c, nodes, {db::Value("a1")}, "team-a", true));
    EXPECT_FALSE(stored_row_in_space(c, nodes, {db::Value("a1")}, "team-a", false));
    EXPECT_TRUE(stored_row_in_space(c, nodes, {db::Value("a1")}, "team-b", false));
    EXPECT_TRUE(stored_row_in_space(c, links, {db::Value("l-aa")}, "team-a", true));
    // The link l-ab is outside both teams, like the a1 to b1 link among the incoming rows.
    EXPECT_FALSE(stored_row_in_space(c, links, {db::Value("l-ab")}, "team-a", true));
    EXPECT_FALSE(stored_row_in_space(c, links, {db::Value("l-ab")}, "team-b", true));
    // Not stored: no for both wanted values.
    EXPECT_FALSE(stored_row_in_space(c, nodes, {db::Value("none")}, "team-a", true));
    EXPECT_FALSE(stored_row_in_space(c, nodes, {db::Value("none")}, "team-a", false));
    // A node without a space tested against a team space: the filter yields NULL,
    // which is outside.
    EXPECT_FALSE(stored_row_in_space(c, nodes, {db::Value("free")}, "team-a", true));
    EXPECT_TRUE(stored_row_in_space(c, nodes, {db::Value("free")}, "team-a", false));
    EXPECT_TRUE(stored_row_in_space(c, nodes, {db::Value("free")}, "org-1", true));
    // Key values that do not fit the statement: the database layer's error.
    EXPECT_THROW(stored_row_in_space(c, nodes, {}, "team-a", true), AppError);
  });
}

TEST(ScopeTestsTest, OtherSpacesAndRowScope) {
  ScopeDb s;
  s.run([](db::Connection& c) {
    // A team space sees both personal spaces and the other team as others. A personal space lists
    // just the teams, so org-2 is missing from the list for org-1.
    auto team = list_other_spaces(c, "team-a");
    EXPECT_TRUE(team.team_space);
    EXPECT_EQ(team.other_spaces, (std::vector<std::string>{"org-1", "org-2", "team-b"}));
    EXPECT_TRUE(team.foreign_keys.empty());
    auto personal = list_other_spaces(c, "org-1");
    EXPECT_FALSE(personal.team_space);
    EXPECT_EQ(personal.other_spaces, (std::vector<std::string>{"team-a", "team-b"}));

    const auto& nodes = *find_synced_table("kb_nodes");
    EXPECT_TRUE(check_row_scope(team, c, nodes, {db::Value("b1")}));   // lives in team-b
    EXPECT_FALSE(check_row_scope(team, c, nodes, {db::Value("a1")}));  // lives here
    // A row that is not stored lives in no other space, so the answer is no and not an error.
    EXPECT_FALSE(check_row_scope(team, c, nodes, {db::Value("none")}));
    EXPECT_TRUE(check_row_scope(team, c, nodes, {db::Value("p1")}));    // the personal space
    EXPECT_TRUE(check_row_scope(personal, c, nodes, {db::Value("a1")}));
    EXPECT_FALSE(check_row_scope(personal, c, nodes, {db::Value("p1")}));
    // The node "free" has no space of its own and counts as personal, so from org-1 it is not
    // elsewhere.
    EXPECT_FALSE(check_row_scope(personal, c, nodes, {db::Value("free")}));
  });
}

}  // namespace
}  // namespace zelt::sync
