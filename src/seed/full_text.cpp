#include "seed/full_text.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/error.h"
#include "seed/log_targets.h"
#include "seed/sql_batch.h"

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
    conn.prepare("SELECT aliases FROM kb_nodes_fts LIMIT 0");
    return true;
  } catch (const AppError&) {
    return false;
  }
}

// "new.title, new.content" from "title, content".
std::string prefixed(const std::vector<std::string_view>& columns, std::string_view row) {
  std::string out;
  for (auto c : columns) {
    if (!out.empty()) out += ", ";
    out += fmt::format("{}.{}", row, c);
  }
  return out;
}

std::string joined(const std::vector<std::string_view>& columns) {
  std::string out;
  for (auto c : columns) {
    if (!out.empty()) out += ", ";
    out += c;
  }
  return out;
}

}  // namespace

void ensure_node_index(Core& core, db::Connection& conn) {
  const bool nodes_aliases = nodes_have_aliases(conn);
  const bool probe = index_has_aliases(conn);
  const bool remake = nodes_aliases && !probe;
  std::vector<std::string_view> columns = {"title", "content"};
  if (nodes_aliases || probe) columns.push_back("aliases");
  const std::string list = joined(columns);
  const std::string insert =
      fmt::format("INSERT INTO kb_nodes_fts(rowid, {}) VALUES (new.rowid, {});", list, prefixed(columns, "new"));
  const std::string remove = fmt::format("INSERT INTO kb_nodes_fts(kb_nodes_fts, rowid, {}) VALUES('delete', old.rowid, {});",
                                         list, prefixed(columns, "old"));
  try {
    db::Transaction tx(conn);
    if (remake) {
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
    conn.exec_batch(fmt::format(
        "CREATE TRIGGER IF NOT EXISTS kb_nodes_fts_insert AFTER INSERT ON kb_nodes BEGIN\n  {}\nEND;", insert));
    conn.exec_batch(fmt::format(
        "CREATE TRIGGER IF NOT EXISTS kb_nodes_fts_delete AFTER DELETE ON kb_nodes BEGIN\n  {}\nEND;", remove));
    conn.exec_batch(fmt::format(
        "CREATE TRIGGER IF NOT EXISTS kb_nodes_fts_update AFTER UPDATE ON kb_nodes BEGIN\n  {}\n  {}\nEND;", remove,
        insert));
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
