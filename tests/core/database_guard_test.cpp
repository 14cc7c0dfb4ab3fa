/*
 * Exercises exclusive access to one database connection, held in a slot and reached through a
 * scoped guard or with_database. A second thread has to wait for the holder, while a second guard
 * on the holding thread fails at once instead of deadlocking. The other tests cover an empty slot,
 * a holder that throws and a replaced connection, and they finish by using the slot again to show
 * that no lock was left behind.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/db/slot.h"
#include "core/error.h"

namespace zelt::db {
namespace {

struct FilledSlot {
  FilledSlot() {
    // This guard ends with the constructor. If it lived on in the fixture, a test's own first
    // guard would count as nested.
    DatabaseGuard guard(slot);
    guard.install(Connection::open_memory());
  }
  DatabaseSlot slot;
};

TEST(DatabaseGuardTest, SecondThreadWaitsForTheFirst) {
  FilledSlot s;
  std::atomic<bool> started{false}, acquired{false};
  std::thread second;
  {
    DatabaseGuard first(s.slot);
    second = std::thread([&] {
      started = true;
      DatabaseGuard guard(s.slot);
      acquired = true;
      guard.conn().run("SELECT 1");
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // give it time to reach the lock
    EXPECT_FALSE(acquired);  // it cannot hold the lock while this thread does
  }
  // The join has to come after the block that holds the first guard, because the second thread can
  // finish only once that lock is released.
  second.join();
  EXPECT_TRUE(acquired);
}

TEST(DatabaseGuardTest, NestedUseOnOneThreadFailsAtOnce) {
  FilledSlot s;
  {
    DatabaseGuard outer(s.slot);
    try {
      DatabaseGuard inner(s.slot);
      FAIL() << "nested guard was granted";
    } catch (const AppError& e) {
      EXPECT_EQ(e.display(), "Database error: The database is already in use on this thread (nested access)");
      EXPECT_EQ(e.sqlite_code(), 21);
    }
    EXPECT_EQ(outer.conn().query_int("SELECT 1"), 1);  // the outer holder keeps its connection
  }
  // Succeeds only if the refused inner guard left no trace and the outer one cleared this thread's
  // hold.
  DatabaseGuard again(s.slot);
  EXPECT_EQ(again.conn().query_int("SELECT 2"), 2);
}

TEST(DatabaseGuardTest, EmptySlotFailsAndStaysUnlocked) {
  DatabaseSlot slot;
  try {
    with_database(slot, [](Connection& c) { return c.run("SELECT 1"); });
    FAIL() << "an empty slot gave a connection";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "Database error: DB not initialized");
    EXPECT_EQ(e.sqlite_code(), 21);
  }
  // A plain bool is enough, since join orders the write before the read.
  bool other_thread_locked = false;
  std::thread([&] {
    DatabaseGuard guard(slot);
    other_thread_locked = true;
  }).join();
  EXPECT_TRUE(other_thread_locked);
}

TEST(DatabaseGuardTest, HolderThatFailedDoesNotBlockLaterAccess) {
  FilledSlot s;
  EXPECT_THROW(with_database(s.slot,
                             [](Connection& c) -> int {
                               c.run("SELECT 1");
                               throw std::runtime_error("failed while holding the lock");
                             }),
               std::runtime_error);
  std::thread([&] {
    DatabaseGuard guard(s.slot);
    EXPECT_EQ(guard.conn().query_int("SELECT 3"), 3);
  }).join();
  DatabaseGuard same_thread(s.slot);
  EXPECT_EQ(same_thread.conn().query_int("SELECT 4"), 4);
}

TEST(DatabaseGuardTest, InstallingReplacesTheConnection) {
  FilledSlot s;
  {
    DatabaseGuard guard(s.slot);
    // The table exists only in the first in-memory database, so finding no columns for it later
    // shows that the new connection is in use.
    guard.conn().run("CREATE TABLE old_one (x)");
    guard.install(Connection::open_memory());
  }
  DatabaseGuard guard(s.slot);
  EXPECT_TRUE(guard.conn().table_columns("old_one").empty());
}

}  // namespace
}  // namespace zelt::db
