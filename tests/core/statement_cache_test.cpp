#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/db/connection.h"
#include "core/error.h"

namespace zelt::db {
namespace {

// The helpers keep their statements prepared; reuse must behave exactly like a
// fresh statement: nested use of one text, many texts, and schema changes.
TEST(StatementCacheTest, ReuseBehavesLikeAFreshStatement) {
  auto conn = Connection::open_memory();
  conn.exec_batch("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1), (2), (3);");

  // The same text used inside its own row callback.
  std::vector<std::int64_t> pairs;
  conn.for_each("SELECT x FROM t ORDER BY x", {}, [&](Statement& outer) {
    conn.for_each("SELECT x FROM t ORDER BY x", {}, [&](Statement& inner) {
      pairs.push_back(outer.integer(0) * 10 + inner.integer(0));
    });
  });
  EXPECT_EQ(pairs, (std::vector<std::int64_t>{11, 12, 13, 21, 22, 23, 31, 32, 33}));

  // Bindings do not leak into the next use; a failing bind leaves the statement usable.
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM t WHERE x > ?1", {1}), 2);
  EXPECT_THROW(conn.query_int("SELECT count(*) FROM t WHERE x > ?1", {}), zelt::AppError);
  EXPECT_EQ(conn.query_int("SELECT count(*) FROM t WHERE x > ?1", {2}), 1);

  // More texts than the cache keeps.
  for (int i = 0; i < 300; ++i) EXPECT_EQ(conn.query_int(fmt::format("SELECT {}", i)), i);

  // A query stopped after its first row holds no lock: the table can be dropped
  // and made again, and the kept text sees the new table.
  EXPECT_EQ(conn.query_int("SELECT x FROM t ORDER BY x"), 1);
  conn.exec_batch("DROP TABLE t; CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (7);");
  EXPECT_EQ(conn.query_int("SELECT x FROM t ORDER BY x"), 7);
  EXPECT_EQ(conn.run("UPDATE t SET x = 8"), 1);
  EXPECT_EQ(conn.run("UPDATE t SET x = 8"), 1);
}

}  // namespace
}  // namespace zelt::db
