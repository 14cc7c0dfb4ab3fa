#pragma once
// The knowledge nodes' full-text index brought up to date once for a whole
// table pass rather than once per written node.
//
// SQLite's FTS5 writes its pending terms to disk at the start of every
// statement of a transaction, so a trigger that indexes one node per INSERT
// leaves one tiny index segment per node, and merges them over and over. While
// a hold stands, the connection's triggers are off; the pass writes nodes only
// through `write`, which notes the old indexed values of a row it changes, and
// `release` takes those values out of the index (a statement per changed row)
// and puts every written row's current values in with one statement: the
// index the triggers would have made.
// A change of a node made any other way while held is noticed (SQLite's update
// hook) and answered by rebuilding the whole index; a deletion of a node, or a
// change of another table that its triggers would act on, would lose what
// those triggers do, so the pass releases before such steps and a held one
// fails the import. (SQLite's hook reports no rows for a DELETE without WHERE
// on a table it may truncate; the pass never empties a table.)
//
// Holds nothing (every call the plain write) unless the database's node
// triggers are exactly the three the set-up makes. Runs inside the import's
// transaction: nothing of it is seen by other connections before the commit,
// and a rollback undoes the index's part with the rest.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

class NodeIndexHold {
 public:
  // `table` is the pass's table; only `kb_nodes` is ever held.
  NodeIndexHold(db::Connection& conn, const SyncedTable& table);
  // Turns the triggers back on; the index is left as it is (an unreleased hold
  // ends only by an error, and the import's transaction is rolled back).
  ~NodeIndexHold();
  NodeIndexHold(const NodeIndexHold&) = delete;
  NodeIndexHold& operator=(const NodeIndexHold&) = delete;

  bool holding() const { return holding_; }

  // The row upsert (upsert_row), its old indexed values noted first.
  std::int64_t write(const Json& row, std::span<const std::string> columns);

  // Brings the index up to date and turns the triggers back on. AppError
  // Database; AppError Other when a write the hold cannot stand for was made.
  void release();

  // Called by SQLite after each change of a row.
  void changed(int op, const char* database, const char* table, std::int64_t rowid);

 private:
  void start();
  void set_triggers(bool on);

  db::Connection& conn_;
  const SyncedTable& table_;
  bool holding_ = false;
  std::vector<std::string> columns_;       // the index's columns
  std::string old_values_sql_;             // reads a row's indexed values by its key
  // Other tables with triggers: whether any runs on more than deletion.
  std::map<std::string, bool, std::less<>> triggered_tables_;
  std::set<std::int64_t> written_;         // rows whose current values go into the index
  std::vector<std::vector<db::Value>> old_values_;  // rowid, then the indexed columns
  bool unnoted_change_ = false;
  std::string refused_;  // the first change the hold cannot stand for
};

}  // namespace zelt::sync
