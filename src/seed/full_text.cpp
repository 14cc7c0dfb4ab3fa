/*
 * Sets up the two FTS5 indexes and brings the node index up to date with its table. The entry
 * point takes the database guard once and hands the same connection to both set-ups, so neither
 * may take the guard itself. The node set-up compares the columns of `kb_nodes` with those of the
 * index, then drops, creates and refills as needed in one transaction. The workspace set-up runs
 * fixed statements one by one, with no transaction around them and no refill.
 */
#include "seed/full_text.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/error.h"
#include "seed/log_targets.h"
#include "seed/sql_batch.h"
#include "sync/tables/node_index_triggers.h"

namespace zelt {

namespace {

using log_target::kSeed;

bool nodes_have_aliases(db::Connection& conn) {
  try {
    auto columns = table_columns(conn, "kb_nodes");
    return std::find(columns.begin(), columns.end(), "aliases") != columns.end();
  } catch (const AppError&) {
    return false;
  }
}

// Succeeds when the index exists with an `aliases` column.
bool index_has_aliases(db::Connection& conn) {
  try {
    // Preparing is enough to test the column, as no row is read. A missing index and an index
    // without `aliases` both fail here, so false covers the two cases.
    conn.prepare("SELECT aliases FROM kb_nodes_fts LIMIT 0");
    return true;
  } catch (const AppError&) {
    return false;
  }
}

}  // namespace

void ensure_node_index(Core& core, db::Connection& conn) {
  const bool nodes_aliases = nodes_have_aliases(conn);
  const bool probe = index_has_aliases(conn);
  // On a new database the index is absent, so this is also true when the nodes have `aliases`; the
  // drops then find nothing.
  const bool remake = nodes_aliases && !probe;
  std::vector<std::string> columns = {"title", "content"};
  // An index that already has `aliases` keeps it in the list even when the table's columns could
  // not be read, so that new triggers match the index.
  if (nodes_aliases || probe) columns.push_back("aliases");
  const std::string list = sync::node_index_column_list(columns);
  try {
    db::Transaction tx(conn);
    if (remake) {
      // The triggers must go with the table: they name the old columns, and the IF NOT EXISTS
      // below would leave them as they are.
      conn.exec_batch(
          "DROP TRIGGER IF EXISTS kb_nodes_fts_insert;"
          "DROP TRIGGER IF EXISTS kb_nodes_fts_delete;"
          "DROP TRIGGER IF EXISTS kb_nodes_fts_update;"
          "DROP TABLE IF EXISTS kb_nodes_fts;");
    }
    conn.exec_batch(fmt::format(
        "CREATE VIRTUAL TABLE IF NOT EXISTS kb_nodes_fts USING fts5({}, content='kb_nodes', content_rowid='rowid', "
        "tokenize='unicode61')",
        list));
    for (const auto& trigger : {sync::node_index_insert_trigger(columns), sync::node_index_delete_trigger(columns),
                                sync::node_index_update_trigger(columns)})
      conn.exec_batch(fmt::format("CREATE TRIGGER IF NOT EXISTS {};", trigger));
    // Counts the shadow table, which has one row per indexed document. Counting `kb_nodes_fts`
    // itself would read through to `kb_nodes` and could not show a difference. With 98 indexed and
    // 100 nodes the index is refilled.
    auto indexed = conn.query_int("SELECT count(*) FROM kb_nodes_fts_docsize");
    auto nodes = conn.query_int("SELECT count(*) FROM kb_nodes");
    const bool rebuild = remake || indexed != nodes;
    if (rebuild) conn.exec_batch("INSERT INTO kb_nodes_fts(kb_nodes_fts) VALUES('rebuild')");
    tx.commit();
    if (rebuild) core.log().info(kSeed, "FTS5: node index rebuilt{}", remake ? " with aliases" : "");
  } catch (const AppError& e) {
    core.log().error(kSeed, "FTS5 node index setup FAILED (the index as it was stays): {}", e.message());
  }
}

void ensure_workspace_index(Core& core, db::Connection& conn) {
  static constexpr std::string_view statements[] = {
      "CREATE VIRTUAL TABLE IF NOT EXISTS workspace_chunks_fts USING fts5(heading, text, content='workspace_chunks', "
      "content_rowid='rowid', tokenize='unicode61')",
      "CREATE TRIGGER IF NOT EXISTS workspace_chunks_fts_insert AFTER INSERT ON workspace_chunks BEGIN\n"
      "  INSERT INTO workspace_chunks_fts(rowid, heading, text) VALUES (new.rowid, new.heading, new.text);\n"
      "END;",
      "CREATE TRIGGER IF NOT EXISTS workspace_chunks_fts_delete AFTER DELETE ON workspace_chunks BEGIN\n"
      "  INSERT INTO workspace_chunks_fts(workspace_chunks_fts, rowid, heading, text) VALUES('delete', old.rowid, "
      "old.heading, old.text);\n"
      "END;",
      "CREATE TRIGGER IF NOT EXISTS workspace_chunks_fts_update AFTER UPDATE ON workspace_chunks BEGIN\n"
      "  INSERT INTO workspace_chunks_fts(workspace_chunks_fts, rowid, heading, text) VALUES('delete', old.rowid, "
      "old.heading, old.text);\n"
      "  INSERT INTO workspace_chunks_fts(rowid, heading, text) VALUES (new.rowid, new.heading, new.text);\n"
      "END;",
  };
  for (auto sql : statements) {
    // A try per statement, so that one failure does not keep the later ones from running. The
    // 'delete' rows in the triggers pass the old values because the index keeps no copy of the
    // text to look them up in.
    try {
      conn.exec_batch(sql);
    } catch (const AppError& e) {
      core.log().warn(kSeed, "Workspace FTS setup (may already exist): {}", e.message());
    }
  }
}

void ensure_full_text_indexes(Core& core) {
  try {
    db::DatabaseGuard guard(core.database());
    auto& conn = guard.conn();
    ensure_node_index(core, conn);
    ensure_workspace_index(core, conn);
  } catch (const AppError& e) {
    core.log().error(kSeed, "FTS5 node index setup FAILED (the index as it was stays): {}", e.message());
    return;
  }
  core.log().info(kSeed, "FTS5 virtual table, triggers, and backfill ensured");
}

}  // namespace zelt
