/*
 * Runs the start-up steps on a test data directory and checks what they leave behind: rows, log
 * lines and connection settings. Many tests first put a file in the directory, such as a seed.sql,
 * a zelt.db or a plain file where a folder belongs, so that write has to come before setup(). A
 * later start is played by a NextStart on the same directory followed by setup_app. Trouble with
 * the seed or the log file must leave start-up running, while an unusable database or data
 * directory must end it with an AppError.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/db/connection.h"
#include "core/error.h"
#include "core/files.h"
#include "seed/setup.h"
#include "seed/embedded_sql.h"
#include "seed/sql_batch.h"
#include "start_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

using testing::lines_at_or_above;
using testing::NextStart;
using testing::TestCore;

// The table name is joined into the SQL because a name cannot be a bound parameter, so pass fixed
// names only. count(*) gives one row even for an empty table, which is why the optional is
// dereferenced unchecked.
std::int64_t count_rows(Core& core, const std::string& table) {
  return db::with_database(core.database(),
                           [&](db::Connection& c) { return *c.query_int("SELECT count(*) FROM " + table); });
}

// Makes the parent folders first, since ofstream creates none and the data directory does not
// exist before setup(). The temporary stream closes at the end of its statement, so the text is on
// disk before the next step reads it. An existing file is overwritten.
void write_text(const std::filesystem::path& path, const std::string& text) {
  create_dirs(path.parent_path());
  std::ofstream(path) << text;
}

TEST(SetupTest, FreshStartCreatesTheDatabaseAndSeedsIt) {
  TestCore t;
  ASSERT_FALSE(std::filesystem::exists(t.data_dir));
  t.setup();
  const auto db_path = t.data_dir / "zelt.db";
  EXPECT_TRUE(std::filesystem::is_regular_file(db_path));

  // Exact row counts of the built-in seed: adding or removing a seeded row means changing the
  // number here.
  const std::pair<const char*, int> counts[] = {
      {"organizations", 1}, {"teams", 2},       {"users", 4},      {"workflow_definitions", 3},
      {"workflow_steps", 15}, {"workflow_transitions", 10}, {"severities", 4}, {"categories", 13},
      {"labels", 14}};
  for (const auto& [table, n] : counts) EXPECT_EQ(count_rows(*t, table), n) << table;
  // The built-in text switches foreign keys off first and on again last.
  const std::string_view seed = embedded::sql_seed();
  EXPECT_TRUE(seed.starts_with("PRAGMA foreign_keys = OFF;")) << seed.substr(0, 40);
  EXPECT_TRUE(seed.ends_with("PRAGMA foreign_keys = ON;\n")) << seed.substr(seed.size() - 40);

  {
    // One guard serves all these checks. foreign_keys belongs to the connection and not to the
    // database file, so it has to be read on the connection that setup() left open.
    db::DatabaseGuard guard(t->database());
    auto& c = guard.conn();
    EXPECT_EQ(c.query_text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(c.query_int("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(c.query_text("SELECT kind FROM organizations WHERE id = 'org-1'"), "personal");
    EXPECT_EQ(c.query_int("SELECT count(*) FROM users WHERE created_at = '2026-01-01T00:00:00Z'"), 4);
    EXPECT_EQ(c.query_int("SELECT count(*) FROM workflow_steps WHERE slug <> status"), 0);
    EXPECT_EQ(c.query_int("SELECT count(DISTINCT to_step_id) FROM workflow_transitions WHERE from_step_id = 'ws-st3'"),
              3);
    EXPECT_EQ(c.query_int("SELECT count(*) FROM workflow_transitions WHERE workflow_id = 'wf-fr-simple'"), 0);
    EXPECT_EQ(c.query_int("SELECT count(*) FROM audit_log"), 0);  // no drift on a new database
  }

  EXPECT_TRUE(t.log->contains(LogLevel::Info, "SQLite initialized at " + db_path.string()));
  EXPECT_TRUE(t.log->contains(LogLevel::Info, "Zelt initialized. DB path: " + db_path.string()));
  EXPECT_TRUE(t.log->contains(LogLevel::Info, "Database schema ensured (all tables created)"));
  EXPECT_TRUE(t.log->contains(LogLevel::Info, "First run detected: loading seed data..."));
  EXPECT_TRUE(t.log->contains(LogLevel::Info, "Seed data loaded successfully"));
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
  // unexpected lines.
  EXPECT_EQ(lines_at_or_above(*t.log, LogLevel::Warn), std::vector<std::string>{});
}

TEST(SetupTest, LogFileHoldsInfoLinesButNoDebugLines) {
  TestCore t;
  // Lets debug lines through the logger itself, so that their absence from the file shows the
  // file's own limit.
  t->log().set_level(LogLevel::Debug);
  t.setup();
  t->log().debug("zelt_desktop_lib", "a debug line");
  auto text = read_file(t.data_dir / "logs" / "zelt.log");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("Seed data loaded successfully"), std::string::npos);
  EXPECT_NE(text->find("zelt_desktop_lib::seed"), std::string::npos);
  EXPECT_EQ(text->find("a debug line"), std::string::npos);
}

TEST(SetupTest, BlockedLogsFolderMeansNoLogFile) {
  TestCore t;
  // A plain file named logs makes the folder impossible to create, which Linux reports as error
  // 20.
  write_text(t.data_dir / "logs", "a plain file where the folder should be");
  ::testing::internal::CaptureStderr();
  t.setup();
  std::string err = ::testing::internal::GetCapturedStderr();
  // The whole captured text is compared, so anything else that setup() prints to stderr fails the
  // test too.
  EXPECT_EQ(err, "log file unavailable, running without one: Not a directory (os error 20)\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(t.data_dir / "logs"));
  EXPECT_EQ(count_rows(*t, "organizations"), 1);  // start-up went on
}

std::vector<std::string> schema_objects(Core& core) {
  std::vector<std::string> out;
  db::DatabaseGuard guard(core.database());
  // SQLite keeps a NULL sql for the indexes it makes itself, and joining a NULL would turn the
  // whole line into NULL, hence the coalesce. Sorting by name makes two lists comparable.
  guard.conn().for_each("SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_master ORDER BY name", {},
                        [&](db::Statement& s) { out.push_back(s.text(0)); });
  return out;
}

TEST(SetupTest, SecondStartSeedsNothingAndWarnsOfNothing) {
  TestCore t;
  t.setup();
  const auto objects = schema_objects(*t);
  // Leaves 13 of the 14 seeded labels, so a second seeding could not go unnoticed: the count has
  // to be still 13 after the next start.
  db::with_database(t->database(), [](db::Connection& c) { return c.run("DELETE FROM labels WHERE id = 'lbl-hw'"); });
  NextStart next(t);
  // NextStart only builds the core and attaches the log; the start itself happens here.
  setup_app(*next.core);
  EXPECT_EQ(count_rows(*next.core, "labels"), 13);
  EXPECT_EQ(count_rows(*next.core, "organizations"), 1);
  EXPECT_FALSE(next.log->contains(LogLevel::Info, "First run detected: loading seed data..."));
  EXPECT_EQ(schema_objects(*next.core), objects);
  EXPECT_EQ(lines_at_or_above(*next.log, LogLevel::Warn), std::vector<std::string>{});
}

TEST(SetupTest, SeedFileReplacesTheBuiltInSeedOnlyOnAFirstRun) {
  TestCore t;
  write_text(t.data_dir / "seed.sql",
             "INSERT INTO organizations(id, name, slug) VALUES ('mine', 'Mine', 'mine');\n"
             "INSERT INTO teams(id, org_id, name) VALUES ('t', 'mine', 'T');\n");
  t.setup();
  EXPECT_EQ(count_rows(*t, "organizations"), 1);
  // The built-in seed also has one organization, so the real proof is one team instead of 2 and no
  // labels instead of 14.
  EXPECT_EQ(count_rows(*t, "teams"), 1);
  EXPECT_EQ(count_rows(*t, "labels"), 0);

  write_text(t.data_dir / "seed.sql", "INSERT INTO teams(id, org_id, name) VALUES ('u', 'mine', 'U');\n");
  NextStart next(t);
  setup_app(*next.core);
  // Would be 2 if the rewritten file had been run on this second start.
  EXPECT_EQ(count_rows(*next.core, "teams"), 1);
}

// A seed without statements counts as a success but leaves no rows, and a database in that state
// is still treated as a first run by the next start.
TEST(SetupTest, EmptySeedFileSeedsNothingAndTheNextStartTriesAgain) {
  TestCore t;
  write_text(t.data_dir / "seed.sql", "");
  t.setup();
  EXPECT_EQ(count_rows(*t, "organizations"), 0);
  EXPECT_TRUE(t.log->contains(LogLevel::Info, "Seed data loaded successfully"));

  // Without this the next start would find the same empty file and again seed nothing.
  std::filesystem::remove(t.data_dir / "seed.sql");
  NextStart next(t);
  setup_app(*next.core);
  EXPECT_EQ(count_rows(*next.core, "organizations"), 1);
  EXPECT_EQ(count_rows(*next.core, "labels"), 14);
}

TEST(SetupTest, FailingSeedKeepsItsFirstStatementsAndForeignKeysComeBackOn) {
  TestCore t;
  write_text(t.data_dir / "seed.sql",
             "PRAGMA foreign_keys = OFF;\n"
             "INSERT INTO organizations(id, name, slug) VALUES ('o', 'O', 'o');\n"
             "INSERT INTO no_such_table VALUES (1);\n"
             "INSERT INTO teams(id, org_id, name) VALUES ('t', 'o', 'T');\n"
             "PRAGMA foreign_keys = ON;\n");
  t.setup();  // start-up goes on
  EXPECT_EQ(count_rows(*t, "organizations"), 1);
  EXPECT_EQ(count_rows(*t, "teams"), 0);
  EXPECT_TRUE(t.log->contains(LogLevel::Error, "Seed data failed: no such table: no_such_table"));
  EXPECT_TRUE(t.log->contains(LogLevel::Error, "Failed to load seed data: Database error: no such table: no_such_table"));
  {
    db::DatabaseGuard guard(t->database());
    auto& c = guard.conn();
    EXPECT_EQ(c.query_int("PRAGMA foreign_keys"), 1);
    // Checks the effect as well as the setting: a team of an organization that does not exist is
    // refused.
    EXPECT_THROW(c.run("INSERT INTO teams(id, org_id, name) VALUES ('x', 'missing', 'X')"), AppError);
  }
}

// The second insert repeats the first row and fails, so COMMIT is never reached. The open
// transaction must be rolled back, which takes the first insert with it: 0 organizations here,
// against 1 in the test above.
TEST(SetupTest, SeedThatStopsInsideItsOwnTransactionIsRolledBack) {
  TestCore t;
  write_text(t.data_dir / "seed.sql",
             "BEGIN;\n"
             "INSERT INTO organizations(id, name, slug) VALUES ('o', 'O', 'o');\n"
             "INSERT INTO organizations(id, name, slug) VALUES ('o', 'O', 'o');\n"
             "COMMIT;\n");
  t.setup();
  {
    db::DatabaseGuard guard(t->database());
    auto& c = guard.conn();
    EXPECT_FALSE(c.in_transaction());
  }
  EXPECT_EQ(count_rows(*t, "organizations"), 0);
}

TEST(SetupTest, UnreadableSeedFileIsLoggedAndSkipped) {
  struct Case {
    const char* what;
    void (*make)(const std::filesystem::path& seed);
    const char* line;
  };
  const Case cases[] = {
      {"a folder", [](const std::filesystem::path& seed) { create_dirs(seed); },
       "Failed to load seed data: IO error: Is a directory (os error 21)"},
      {"bytes that are not UTF-8",
       [](const std::filesystem::path& seed) {
         // The byte 0xff occurs nowhere in valid UTF-8.
         write_text(seed, "INSERT INTO organizations(id, name, slug) VALUES ('o', '\xff', 'o');\n");
       },
       "Failed to load seed data: IO error: stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) {
    TestCore t;
    create_dirs(t.data_dir);
    c.make(t.data_dir / "seed.sql");
    t.setup();
    // Zero also shows that the built-in seed does not step in for a file that cannot be read, as
    // it would have added one organization.
    EXPECT_EQ(count_rows(*t, "organizations"), 0) << c.what;
    EXPECT_TRUE(t.log->contains(LogLevel::Error, c.line)) << c.what;
  }
}

// setup() is left out on purpose, so the core has no database yet.
TEST(SetupTest, BatchRunnerNeedsAnOpenDatabase) {
  TestCore t;
  try {
    execute_sql_batch(t->database(), "SELECT 1");
    // Without this line a call that throws nothing would let the test pass.
    FAIL() << "ran without a database";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "Database error: DB not initialized");
  }
}

TEST(SetupTest, FileThatIsNoDatabaseStopsStartUp) {
  TestCore t;
  // The content must not be empty, because SQLite takes an empty file for a new database.
  write_text(t.data_dir / "zelt.db", std::string(4096, 'x'));
  try {
    t.setup();
    FAIL() << "set-up went on";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "Database error: file is not a database");
  }
}

// Here the data directory's own path is taken by a plain file. Only the kind of error is checked,
// not its text.
TEST(SetupTest, DataDirectoryThatCannotBeMadeStopsStartUp) {
  TestCore t;
  write_text(t.data_dir, "a plain file where the folder should be");
  try {
    t.setup();
    FAIL() << "set-up went on";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Io);
  }
}

}  // namespace
}  // namespace zelt
