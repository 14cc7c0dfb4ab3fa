#include "core/db/savepoint.h"

#include <sqlite3.h>

namespace zelt::db {

Savepoint::Savepoint(Connection& conn, std::string_view name) : conn_(conn), name_(quote_identifier(name)) {
  conn_.exec_batch("SAVEPOINT " + name_);
}

Savepoint::~Savepoint() {
  if (done_) return;
  // Undone, then taken off the stack, so the outer transaction stays as it was.
  const std::string undo = "ROLLBACK TO " + name_ + "; RELEASE " + name_;
  sqlite3_exec(conn_.raw(), undo.c_str(), nullptr, nullptr, nullptr);
}

void Savepoint::release() {
  conn_.exec_batch("RELEASE " + name_);
  done_ = true;
}

}  // namespace zelt::db
