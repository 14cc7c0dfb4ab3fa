#pragma once
// What the knowledge nodes' full-text index holds, term by term, and the same
// index rebuilt from the nodes themselves, for tests that write nodes past its
// triggers and expect the index the triggers would have made.
#include <string>

#include <fmt/format.h>

#include "core/db/connection.h"

namespace zelt::sync::testing_import {

// Every term instance (term, node, column, offset), each node's size record
// and the index's totals.
inline std::string node_index_contents(db::Connection& c) {
  c.exec_batch("CREATE VIRTUAL TABLE IF NOT EXISTS temp.node_terms USING fts5vocab(main, kb_nodes_fts, instance)");
  std::string out;
  c.for_each("SELECT term, doc, col, offset FROM temp.node_terms ORDER BY term, doc, col, offset", {},
             [&](db::Statement& s) {
               out += fmt::format("{} {} {} {}\n", s.text(0), s.integer(1), s.text(2), s.integer(3));
             });
  c.for_each("SELECT id, hex(sz) FROM kb_nodes_fts_docsize ORDER BY id", {},
             [&](db::Statement& s) { out += fmt::format("size {} {}\n", s.integer(0), s.text(1)); });
  out += "totals " + c.query_text("SELECT hex(block) FROM kb_nodes_fts_data WHERE id = 1").value_or("none");
  return out;
}

// The index rebuilt from `kb_nodes` (what it must equal).
inline std::string rebuilt_node_index_contents(db::Connection& c) {
  c.exec_batch("INSERT INTO kb_nodes_fts(kb_nodes_fts) VALUES('rebuild')");
  return node_index_contents(c);
}

}  // namespace zelt::sync::testing_import
