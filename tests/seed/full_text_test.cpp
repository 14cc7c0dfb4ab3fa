/*
 * Checks that start-up creates the FTS5 indexes over kb_nodes and workspace_chunks, that triggers
 * keep them in step with their tables, and that a later start remakes the node index only when
 * needed. The tests either prepare a database before the first setup(), or change it afterwards
 * and start a second core through NextStart. What was rebuilt is read from the log, and what can
 * be found is read with MATCH queries.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/db/connection.h"
#include "core/files.h"
#include "seed/setup.h"
#include "start_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

using testing::NextStart;
using testing::TestCore;

// Tells whether a message begins with the prefix, whatever its level.
bool any_line_starting(const CaptureSink& log, std::string_view prefix) {
  for (const auto& l : log.lines())
    if (l.message.rfind(prefix, 0) == 0) return true;
  return false;
}

// Goes through insert, update and delete on both tables, with a search after each step, so each of
// the six triggers is exercised as well as counted.
TEST(FullTextTest, FreshStartMakesBothIndexesAndSearchesThem) {
  TestCore t;
  t.setup();
  EXPECT_TRUE(t.log->contains(LogLevel::Info, "FTS5: node index rebuilt with aliases"));
  EXPECT_TRUE(t.log->contains(LogLevel::Info, "FTS5 virtual table, triggers, and backfill ensured"));

  db::DatabaseGuard guard(t->database());
  auto& conn = guard.conn();
  EXPECT_EQ(conn.table_columns("kb_nodes_fts"), (std::vector<std::string>{"title", "content", "aliases"}));
  EXPECT_EQ(conn.table_columns("workspace_chunks_fts"), (std::vector<std::string>{"heading", "text"}));
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN ("
                           "'kb_nodes_fts_insert', 'kb_nodes_fts_delete', 'kb_nodes_fts_update', "
                           "'workspace_chunks_fts_insert', 'workspace_chunks_fts_delete', "
                           "'workspace_chunks_fts_update')"),
            6);

  conn.run("INSERT INTO kb_nodes(id, org_id, node_type, title, content, aliases) "
           "VALUES ('n1', 'org-1', 'fact', 'Chamber pressure', 'Keep it low', '[\"vacuum gauge\"]')");
  // The word gauge stands in the aliases only, so this hit proves that the insert trigger indexes
  // that column.
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM kb_nodes_fts WHERE kb_nodes_fts MATCH 'gauge'"), 1);
  conn.run("UPDATE kb_nodes SET aliases = '[]' WHERE id = 'n1'");
  // An update has to take out the old words as well as put in the new ones: gauge is gone, while
  // pressure from the unchanged title is still found.
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM kb_nodes_fts WHERE kb_nodes_fts MATCH 'gauge'"), 0);
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM kb_nodes_fts WHERE kb_nodes_fts MATCH 'pressure'"), 1);
  conn.run("DELETE FROM kb_nodes WHERE id = 'n1'");
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM kb_nodes_fts WHERE kb_nodes_fts MATCH 'pressure'"), 0);

  conn.run("INSERT INTO workspace_chunks(id, org_id, path, chunk_index, heading, text, file_mtime, file_size) "
           "VALUES ('c1', 'org-1', 'notes.md', 0, 'Pumps', 'Turbo pump spins down', 'm', 10)");
  // The text says Turbo and the search says turbo, so the match also relies on the index folding
  // letter case.
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM workspace_chunks_fts WHERE workspace_chunks_fts MATCH 'turbo'"), 1);
  conn.run("UPDATE workspace_chunks SET text = 'Roughing pump' WHERE id = 'c1'");
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM workspace_chunks_fts WHERE workspace_chunks_fts MATCH 'turbo'"), 0);
  conn.run("DELETE FROM workspace_chunks");
  // Pumps is the heading, which the update left alone, so only the delete can have removed it.
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM workspace_chunks_fts WHERE workspace_chunks_fts MATCH 'pumps'"), 0);
}

TEST(FullTextTest, SecondStartRebuildsNothing) {
  TestCore t;
  t.setup();
  NextStart next(t);
  setup_app(*next.core);
  // The prefix covers both the plain rebuild message and the one that ends in "with aliases".
  EXPECT_FALSE(any_line_starting(*next.log, "FTS5: node index rebuilt"));
  EXPECT_TRUE(next.log->contains(LogLevel::Info, "FTS5 virtual table, triggers, and backfill ensured"));
}

TEST(FullTextTest, IndexWithoutAliasesIsRemadeWithThem) {
  TestCore t;
  create_dirs(t.data_dir);
  {
    // The inner scope ends the connection before setup() runs. The index names kb_nodes as its
    // content table although this new file does not hold that table yet.
    auto conn = db::Connection::open(t.data_dir / "zelt.db");
    conn.exec_batch("CREATE VIRTUAL TABLE kb_nodes_fts USING fts5(title, content, content='kb_nodes', "
                    "content_rowid='rowid', tokenize='unicode61')");
  }
  t.setup();
  EXPECT_TRUE(t.log->contains(LogLevel::Info, "FTS5: node index rebuilt with aliases"));
  db::DatabaseGuard guard(t->database());
  EXPECT_EQ(guard.conn().table_columns("kb_nodes_fts"), (std::vector<std::string>{"title", "content", "aliases"}));
}

// Without its insert trigger the index misses the new node. The next start has to notice this,
// rebuild the index so that the node is found, and put the trigger back.
TEST(FullTextTest, IndexThatLostRowsIsRebuilt) {
  TestCore t;
  t.setup();
  {
    db::DatabaseGuard guard(t->database());
    auto& conn = guard.conn();
    conn.exec_batch("DROP TRIGGER kb_nodes_fts_insert;"
                    "INSERT INTO kb_nodes(id, node_type, title, content) VALUES ('n1', 'fact', 'Wafer chuck', 'x');");
  }
  NextStart next(t);
  setup_app(*next.core);
  EXPECT_TRUE(next.log->contains(LogLevel::Info, "FTS5: node index rebuilt"));
  db::DatabaseGuard guard(next.core->database());
  auto& conn = guard.conn();
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM kb_nodes_fts WHERE kb_nodes_fts MATCH 'chuck'"), 1);
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM sqlite_master WHERE name = 'kb_nodes_fts_insert'"), 1);
}

}  // namespace
}  // namespace zelt
