#pragma once
// One knowledge node as the rankings by meaning see it, read from the database
// by the node's rowid: its stored vector, what decides whether it is a
// candidate (space, status, merged or not), and which answer column, if any,
// holds a value of the wrong storage class (a candidate with one fails the
// whole ranking as a database error, as reading its row whole would).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/error.h"

namespace zelt::ai {

// A value of the wrong storage class: where it sits in the answer's row, and its class.
struct ColumnFault {
  int column = -1;  // none
  int found = 0;    // SQLITE_INTEGER … SQLITE_NULL
  explicit operator bool() const { return column >= 0; }
};

struct NodeVectorRow {
  std::int64_t node_rowid = 0;
  std::optional<std::int64_t> embedding_rowid;  // none: the node has no stored vector
  std::optional<std::string> org_id;            // none when not a text
  bool approved = false;                        // status = 'approved'
  bool live = false;                            // status != 'archived' and not merged into another node
  ColumnFault search_fault;                     // among vector_search's columns
  ColumnFault similar_fault;                    // among similar_nodes' columns
  std::string stored;                           // the BLOB (empty when it is not one: see the faults)
};

// Up to `count` nodes from the node of rowid `first` on, in rowid order, with
// their vectors if any. Gives the rowid of the last node read (none when no node).
std::optional<std::int64_t> read_node_vector_rows(db::Connection& conn, std::int64_t first, std::size_t count,
                                                  std::vector<NodeVectorRow>& rows);

// The node of that rowid with its vector; none when the node is gone or has none.
std::optional<NodeVectorRow> read_node_vector_row(db::Connection& conn, std::int64_t node_rowid);

// The node a stored vector belongs to now; none when either is gone.
std::optional<std::int64_t> node_rowid_of_embedding(db::Connection& conn, std::int64_t embedding_rowid);

// The node's rowid by its id; none when there is no such node.
std::optional<std::int64_t> node_rowid_of(db::Connection& conn, std::string_view node_id);

// The error reading the faulty column would give, by the answer's column names.
AppError column_fault_error(const ColumnFault& fault, bool for_search);

}  // namespace zelt::ai
