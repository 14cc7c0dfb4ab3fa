/*
 * Tests that nodes written through a NodeIndexHold end up indexed just as the full-text triggers
 * would have left them. Each test case starts from a fresh database with two nodes, makes a hold
 * on an open connection, writes through it or past it, and calls `release` before judging the
 * result. Depending on the test, the index must equal a rebuilt one, the hold must stand aside for
 * a foreign trigger, or the release must throw. Searches by word then show which nodes can be
 * found.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/db/slot.h"
#include "core/error.h"
#include "sync/import/node_index_hold.h"
#include "sync/import/node_index_contents.h"
#include "sync/tables/synced_tables.h"
#include "support/test_core.h"

namespace zelt::sync {
namespace {

using testing_import::node_index_contents;
using testing_import::rebuilt_node_index_contents;

const SyncedTable& nodes() { return *find_synced_table("kb_nodes"); }

Json node(const std::string& id, const std::string& title, const std::string& content) {
  return {{"id", id},        {"org_id", "org-1"},          {"node_type", "fact"},
          {"title", title},  {"content", content},         {"created_at", "2026-01-01T00:00:00.000Z"},
          {"updated_at", "2026-03-01T08:00:00.000Z"}};
}

std::vector<std::string> columns_of(const Json& row) {
  std::vector<std::string> out;
  for (auto it = row.begin(); it != row.end(); ++it) out.push_back(it.key());
  // Sorted here so that the list is ascending whatever order the Json object keeps its members in.
  std::sort(out.begin(), out.end());
  return out;
}

// Names every member of the row as a column to write, so a case can't leave a column out by
// accident.
void write(NodeIndexHold& hold, const Json& row) { hold.write(row, columns_of(row)); }

// A set-up database holding two indexed nodes, n-1 and n-2.
struct HeldNodes {
  HeldNodes() {
    t.setup();
    db::with_database(t->database(), [](db::Connection& c) {
      c.exec_batch(
          "INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) VALUES "
          "('n-1', 'org-1', 'fact', 'Chamber seasoning', 'Run the wafers dry', '2026-01-01T00:00:00.000Z', "
          "'2026-01-01T00:00:00.000Z'), "
          "('n-2', 'org-1', 'fact', 'Pump alarm', 'Check the foreline', '2026-01-01T00:00:00.000Z', "
          "'2026-01-01T00:00:00.000Z')");
    });
  }
  template <class F>
  auto run(F&& f) {
    return db::with_database(t->database(), std::forward<F>(f));
  }
  std::vector<std::string> matches(const std::string& words) {
    return run([&](db::Connection& c) {
      std::vector<std::string> ids;
      // The index knows a node only by its rowid, so the join turns hits into ids; the ordering
      // lets callers compare against a fixed list.
      c.for_each("SELECT n.id FROM kb_nodes_fts f JOIN kb_nodes n ON n.rowid = f.rowid WHERE kb_nodes_fts MATCH ?1 "
                 "ORDER BY n.id",
                 {db::Value(words)}, [&](db::Statement& s) { ids.push_back(s.text(0)); });
      return ids;
    });
  }

  testing::TestCore t;
};

TEST(NodeIndexHoldTest, WritesPastTheTriggersLeaveTheIndexTheTriggersWouldMake) {
  struct Case {
    const char* name;
    std::function<void(db::Connection&, NodeIndexHold&)> writes;
    std::vector<std::string> seasoning, foreline, plasma;  // the nodes each word finds after
  };
  // The three lists follow from the final texts. In "a node changed twice" the first write gives
  // n-2 the word "seasoning" and the second takes it away together with "foreline", so "seasoning"
  // finds n-1 alone and "foreline" nothing: no term of the text in between may linger.
  const Case cases[] = {
      {"new nodes", [](auto&, auto& hold) { write(hold, node("n-3", "Plasma strike", "Ignite the plasma")); },
       {"n-1"}, {"n-2"}, {"n-3"}},
      {"a new node written twice",
       [](auto&, auto& hold) {
         write(hold, node("n-3", "Draft", "Nothing yet"));
         write(hold, node("n-3", "Plasma strike", "Ignite the plasma"));
       },
       {"n-1"}, {"n-2"}, {"n-3"}},
      {"a node changed",
       [](auto&, auto& hold) { write(hold, node("n-1", "Plasma clean", "Strike a plasma")); },
       {}, {"n-2"}, {"n-1"}},
      {"a node changed twice",
       [](auto&, auto& hold) {
         write(hold, node("n-2", "Pump alarm", "Check the foreline seasoning"));
         write(hold, node("n-2", "Pump alarm", "Check the plasma"));
       },
       {"n-1"}, {}, {"n-2"}},
      {"a node changed past the hold",
       [](db::Connection& c, auto& hold) {
         write(hold, node("n-3", "Plasma strike", "Ignite the plasma"));
         // Goes straight to the table, not through the hold, so the index can only be right if the
         // release also accounts for this update.
         c.run("UPDATE kb_nodes SET content = 'Seasoning the plasma' WHERE id = 'n-2'");
       },
       {"n-1", "n-2"}, {}, {"n-2", "n-3"}},
  };
  for (const auto& k : cases) {
    HeldNodes db;
    std::string held, rebuilt;
    db.run([&](db::Connection& c) {
      db::Transaction tx(c);
      NodeIndexHold hold(c, nodes());
      // A failed ASSERT returns from this lambda only, and the checks after it still run.
      ASSERT_TRUE(hold.holding()) << k.name;
      k.writes(c, hold);
      // Released inside the transaction, so the index changes commit together with the nodes they
      // describe.
      hold.release();
      tx.commit();
      held = node_index_contents(c);
      // Has to come after `held` is read, because the rebuild replaces the index it reports on.
      rebuilt = rebuilt_node_index_contents(c);
    });
    EXPECT_EQ(held, rebuilt) << k.name;
    // These searches run on the index after the rebuild; the equality above is what makes their
    // answers hold for the held index too.
    EXPECT_EQ(db.matches("seasoning"), k.seasoning) << k.name;
    EXPECT_EQ(db.matches("foreline"), k.foreline) << k.name;
    EXPECT_EQ(db.matches("plasma"), k.plasma) << k.name;
  }
}

TEST(NodeIndexHoldTest, OnlyTheSetUpsTriggersAreHeld) {
  HeldNodes db;
  db.run([&](db::Connection& c) {
    EXPECT_FALSE(NodeIndexHold(c, *find_synced_table("kb_links")).holding());
    // Another table's triggers, and deletion triggers on the nodes, leave the hold standing.
    EXPECT_TRUE(NodeIndexHold(c, nodes()).holding());
    // This trigger fires on node inserts and isn't one from the set-up. Skipping it would lose the
    // row it copies into node_titles, so the hold must not stand.
    c.exec_batch(
        "CREATE TABLE node_titles (id TEXT, title TEXT);"
        "CREATE TRIGGER node_titles_kept AFTER INSERT ON kb_nodes BEGIN "
        "INSERT INTO node_titles VALUES (new.id, new.title); END;");
    NodeIndexHold hold(c, nodes());
    EXPECT_FALSE(hold.holding());
    write(hold, node("n-3", "Plasma strike", "Ignite the plasma"));
    hold.release();
  });
  // Not held: every trigger ran as always.
  EXPECT_EQ(db.matches("plasma"), std::vector<std::string>{"n-3"});
  EXPECT_EQ(db.run([](db::Connection& c) { return c.query_text("SELECT title FROM node_titles"); }), "Plasma strike");
}

TEST(NodeIndexHoldTest, AWriteThatNeedsATriggerFailsTheReleaseAndTheTriggersRunAgain) {
  struct Case {
    const char* name;
    const char* sql;
    const char* refusal;  // none: released
  };
  const Case cases[] = {
      {"a node deleted", "DELETE FROM kb_nodes WHERE id = 'n-1'",
       "The import wrote past the held full-text index: a node deleted"},
      {"a row deleted where a deletion trigger waits", "DELETE FROM side_notes WHERE id = 'a'",
       "The import wrote past the held full-text index: a row of side_notes changed"},
      {"a row added where only a deletion trigger waits", "INSERT INTO side_notes VALUES ('b')", nullptr},
  };
  for (const auto& k : cases) {
    HeldNodes db;
    db.run([&](db::Connection& c) {
      // Made before the transaction opens, so the rollback leaves the tables and the trigger for
      // the second block.
      c.exec_batch(
          "CREATE TABLE side_notes (id TEXT); INSERT INTO side_notes VALUES ('a');"
          "CREATE TABLE side_notes_gone (id TEXT);"
          "CREATE TRIGGER side_notes_kept AFTER DELETE ON side_notes BEGIN "
          "INSERT INTO side_notes_gone VALUES (old.id); END;");
      db::Transaction tx(c);
      // Declared after `tx` and so destroyed before it, while the transaction is still open, also
      // when the release has thrown.
      NodeIndexHold hold(c, nodes());
      c.run(k.sql);
      try {
        hold.release();
        EXPECT_EQ(k.refusal, nullptr) << k.name;
      } catch (const AppError& e) {
        // With no refusal expected, the comparison with an empty text makes an unexpected error
        // fail and show its message.
        EXPECT_EQ(e.message(), k.refusal ? k.refusal : "") << k.name;
      }
    });  // rolled back
    EXPECT_EQ(db.matches("seasoning"), std::vector<std::string>{"n-1"}) << k.name;
    // The triggers run again on this connection.
    db.run([](db::Connection& c) {
      c.run("DELETE FROM kb_nodes WHERE id = 'n-2'");
      // After the rollback side_notes holds just 'a' in each case, the added 'b' included in what
      // was undone. The trigger therefore records "a" once, which proves that it fires again.
      c.run("DELETE FROM side_notes");
    });
    EXPECT_TRUE(db.matches("foreline").empty()) << k.name;
    EXPECT_EQ(db.run([](db::Connection& c) { return c.query_text("SELECT id FROM side_notes_gone"); }), "a")
        << k.name;
  }
}

}  // namespace
}  // namespace zelt::sync
