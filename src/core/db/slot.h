#pragma once
// The process's one database connection behind its lock. Every database access
// takes a `DatabaseGuard`; a second guard on the same thread fails at once with
// the nested-access error instead of dead-locking. Helpers below the command
// level take a `Connection&` and never lock.
#include <atomic>
#include <mutex>
#include <optional>

#include "core/db/connection.h"
#include "core/db/read_connections.h"
#include "core/error.h"

namespace zelt::db {

class DatabaseSlot {
 public:
  DatabaseSlot() = default;
  DatabaseSlot(const DatabaseSlot&) = delete;
  DatabaseSlot& operator=(const DatabaseSlot&) = delete;

  // Readers of the file the slot's connection has open, used without the guard.
  ReadConnections& readers() { return readers_; }

 private:
  friend class DatabaseGuard;
  friend void let_waiting_threads_in(DatabaseSlot& slot);
  std::mutex mutex_;
  std::atomic<int> waiting_{0};  // threads blocked in lock_database
  std::optional<Connection> connection_;
  ReadConnections readers_;
};

class DatabaseGuard {
 public:
  // lock_database: fails at once on nested use by this thread, else waits.
  explicit DatabaseGuard(DatabaseSlot& slot);
  ~DatabaseGuard();  // unlock_database, on every path
  DatabaseGuard(const DatabaseGuard&) = delete;
  DatabaseGuard& operator=(const DatabaseGuard&) = delete;

  // The connection, or the "DB not initialized" error when the slot is empty.
  Connection& conn();
  bool has_connection() const { return slot_.connection_.has_value(); }
  // Puts a connection into the slot, closing one already there (set-up only).
  void install(Connection connection);

 private:
  DatabaseSlot& slot_;
  std::unique_lock<std::mutex> lock_;
};

// Called by a long job between two of its holds: the mutex lets the thread
// that releases it take it straight back before a woken waiter runs (on a
// busy machine that can take milliseconds), so the job first waits, 5 ms at
// most, until the threads already waiting have had their turn.
void let_waiting_threads_in(DatabaseSlot& slot);

AppError nested_access_error();
AppError database_not_initialized_error();

// Runs `f(conn)` under the guard and gives its result (the database runner).
template <class F>
auto with_database(DatabaseSlot& slot, F&& f) -> decltype(f(std::declval<Connection&>())) {
  DatabaseGuard guard(slot);
  return f(guard.conn());
}

}  // namespace zelt::db
