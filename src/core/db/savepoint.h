#pragma once
// A nested part of a transaction that may fail on its own: what it wrote is
// undone when it ends without `release`, and the surrounding transaction goes on.
#include <string>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::db {

// SAVEPOINT on construction; ROLLBACK TO and RELEASE on destruction unless
// released. `name` is a compiled constant.
class Savepoint {
 public:
  Savepoint(Connection& conn, std::string_view name);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  void release();

 private:
  Connection& conn_;
  std::string name_;
  bool done_ = false;
};

}  // namespace zelt::db
