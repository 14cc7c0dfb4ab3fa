// Read connections beside the guarded one: they read the file's committed
// state without the guard, never what a transaction has not committed yet,
// follow a replaced connection to its file, and are not given where they
// would not read the same database (in memory) or would hold writers back
// (outside WAL).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/db/slot.h"
#include "support/test_core.h"

namespace zelt::db {
namespace {

using zelt::testing::TempDir;

// A slot holding a database file in WAL with one table.
struct FileSlot {
  explicit FileSlot(const std::filesystem::path& file, const char* journal = "WAL") {
    auto conn = Connection::open(file);
    conn.exec_batch(std::string("PRAGMA journal_mode=") + journal + "; CREATE TABLE IF NOT EXISTS notes (text TEXT);");
    DatabaseGuard guard(slot);
    guard.install(std::move(conn));
  }
  std::optional<std::int64_t> read_count() {
    auto count = slot.readers().with_reader([](Connection& c) { return *c.query_int("SELECT count(*) FROM notes"); });
    return count;
  }
  DatabaseSlot slot;
};

TEST(ReadConnectionsTest, AReaderSeesWhatWasCommittedWhileThisThreadHoldsTheGuard) {
  TempDir dir;
  FileSlot s(dir / "zelt.db");
  DatabaseGuard guard(s.slot);
  guard.conn().run("INSERT INTO notes VALUES ('a')");
  EXPECT_EQ(s.read_count(), 1);  // the guard was not asked for: this thread holds it
  {
    Transaction open(guard.conn());
    guard.conn().run("INSERT INTO notes VALUES ('b')");
    EXPECT_EQ(s.read_count(), 1);  // not committed yet
    open.commit();
  }
  EXPECT_EQ(s.read_count(), 2);
}

TEST(ReadConnectionsTest, AReplacedConnectionsFileIsTheOneRead) {
  TempDir dir;
  FileSlot s(dir / "first.db");
  {
    DatabaseGuard guard(s.slot);
    guard.conn().run("INSERT INTO notes VALUES ('a')");
  }
  EXPECT_EQ(s.read_count(), 1);
  auto second = Connection::open(dir / "second.db");
  second.exec_batch("PRAGMA journal_mode=WAL; CREATE TABLE notes (text TEXT);");
  {
    DatabaseGuard guard(s.slot);
    guard.install(std::move(second));
  }
  EXPECT_EQ(s.read_count(), 0);
}

TEST(ReadConnectionsTest, NoReaderForADatabaseInMemoryOrOutsideWal) {
  DatabaseSlot memory;
  {
    DatabaseGuard guard(memory);
    guard.install(Connection::open_memory());
  }
  EXPECT_FALSE(memory.readers().with_reader([](Connection&) { return 1; }));

  TempDir dir;
  FileSlot rollback(dir / "rollback.db", "DELETE");
  EXPECT_FALSE(rollback.read_count());

  DatabaseSlot empty;
  EXPECT_FALSE(empty.readers().with_reader([](Connection&) { return 1; }));
}

TEST(ReadConnectionsTest, AFailedReadGivesItsErrorAndTheReaderServesAgain) {
  TempDir dir;
  FileSlot s(dir / "zelt.db");
  EXPECT_THROW(s.slot.readers().with_reader([](Connection& c) { return c.run("SELECT * FROM missing"); }), AppError);
  EXPECT_EQ(s.read_count(), 0);
  // A reader cannot write.
  EXPECT_THROW(s.slot.readers().with_reader([](Connection& c) { return c.run("INSERT INTO notes VALUES ('x')"); }),
               AppError);
}

}  // namespace
}  // namespace zelt::db
