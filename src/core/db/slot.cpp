/*
 * Hands the slot's connection to one thread at a time. A guard looks for its slot in the thread's
 * own list, takes the mutex and adds the slot to that list; its end undoes both. `conn` and
 * `install` run while that lock is held, and the atomic wait count is what
 * `let_waiting_threads_in` polls without it.
 */
#include "core/db/slot.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "core/error.h"

namespace zelt::db {

namespace {
// The slots this thread holds. Per thread and per slot, so that two cores in one
// process (two computers in a test) do not see each other as nested.
thread_local std::vector<const DatabaseSlot*> held_slots;
}  // namespace

AppError nested_access_error() {
  return AppError::database("The database is already in use on this thread (nested access)", SQLITE_MISUSE,
                            SQLITE_MISUSE);
}

AppError database_not_initialized_error() {
  return AppError::database("DB not initialized", SQLITE_MISUSE, SQLITE_MISUSE);
}

DatabaseGuard::DatabaseGuard(DatabaseSlot& slot) : slot_(slot) {
  // Comes before the mutex is touched, because locking a std::mutex that this thread already holds
  // is undefined behavior.
  if (std::find(held_slots.begin(), held_slots.end(), &slot) != held_slots.end()) throw nested_access_error();
  lock_ = std::unique_lock<std::mutex>(slot.mutex_, std::try_to_lock);
  if (!lock_) {
    ++slot.waiting_;
    lock_.lock();
    --slot.waiting_;
  }
  held_slots.push_back(&slot);
}

// The caller must have dropped its own guard first, or no waiter can move on and the full 5 ms
// pass.
void let_waiting_threads_in(DatabaseSlot& slot) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
  while (slot.waiting_.load() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// The list entry goes first; the mutex is unlocked after this body, when `lock_` is destroyed.
DatabaseGuard::~DatabaseGuard() {
  auto it = std::find(held_slots.begin(), held_slots.end(), &slot_);
  if (it != held_slots.end()) held_slots.erase(it);
}

Connection& DatabaseGuard::conn() {
  if (!slot_.connection_) throw database_not_initialized_error();
  return *slot_.connection_;
}

void DatabaseGuard::install(Connection connection) {
  slot_.connection_.reset();
  const char* file = sqlite3_db_filename(connection.raw(), "main");
  // File name and serial are read before the connection is moved from on the next line.
  slot_.readers_.set_source(file ? file : "", connection.serial());
  slot_.connection_.emplace(std::move(connection));
}

}  // namespace zelt::db
