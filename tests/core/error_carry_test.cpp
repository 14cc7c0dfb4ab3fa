#include <gtest/gtest.h>

#include <stdexcept>

#include "core/db/slot.h"
#include "core/error.h"

namespace zelt {
namespace {

// A sentence raised inside database work reaches the user with its own kind and
// wording, and the work it interrupted is rolled back.
TEST(ErrorCarryTest, AnAppErrorLeavesDatabaseWorkUnchanged) {
  db::DatabaseSlot slot;
  {
    db::DatabaseGuard guard(slot);
    guard.install(db::Connection::open_memory());
    guard.conn().exec_batch("CREATE TABLE t (x INTEGER)");
  }
  auto fail_inside = [&](std::exception_ptr error) {
    try {
      db::with_database(slot, [&](db::Connection& conn) {
        db::Transaction tx(conn);
        conn.run("INSERT INTO t VALUES (1)");
        std::rethrow_exception(error);
      });
    } catch (...) {
      return to_app_error(std::current_exception());
    }
    return AppError::other("not thrown");
  };

  AppError carried = fail_inside(std::make_exception_ptr(AppError::other("This space is not one of yours.")));
  EXPECT_EQ(carried.kind(), AppError::Kind::Other);
  EXPECT_EQ(carried.display(), "This space is not one of yours.");

  AppError not_found = fail_inside(std::make_exception_ptr(AppError::not_found("abc")));
  EXPECT_EQ(not_found.kind(), AppError::Kind::NotFound);
  EXPECT_EQ(not_found.display(), "Not found: abc");

  AppError foreign = fail_inside(std::make_exception_ptr(std::runtime_error("conversion failed")));
  EXPECT_EQ(foreign.kind(), AppError::Kind::Other);
  EXPECT_EQ(foreign.display(), "conversion failed");

  db::with_database(slot, [](db::Connection& conn) { EXPECT_EQ(conn.query_int("SELECT count(*) FROM t"), 0); });

  // A failure of SQLite itself is a Database error with SQLite's message.
  try {
    db::with_database(slot, [](db::Connection& conn) { conn.run("SELECT * FROM missing"); });
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Database);
    EXPECT_EQ(e.display(), "Database error: no such table: missing");
  }
  // Refused at a known token: the statement and the offset are named.
  try {
    db::with_database(slot, [](db::Connection& conn) { conn.run("SELECT 1 FROM t WHER x = 1"); });
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "Database error: near \"x\": syntax error in SELECT 1 FROM t WHER x = 1 at offset 21");
  }
}

}  // namespace
}  // namespace zelt
