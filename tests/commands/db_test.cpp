/*
 * Sends SQL as JSON text through the db_execute and db_transaction commands and compares the JSON
 * or error text that comes back. The fixture sets up a core and creates table t by the same route,
 * so a test starts with an empty t and can count its rows to see whether a refused or rolled back
 * statement left anything behind. Payloads are built in execute and execute_error, which hand them
 * to ok and err, where the outcome is checked. Two tests leave this path: one calls the run
 * functions directly while holding the database, the other uses a core that was not set up.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/db.h"
#include "core/error.h"
#include "support/test_core.h"

namespace zelt {
namespace {

using testing::TestCore;

struct Bridge : ::testing::Test {
  void SetUp() override {
    t.setup();
    ok("db_execute", R"j({"args":{"sql":"CREATE TABLE t (a, b)","params":[],"method":"run"}})j");
  }
  // Uses EXPECT, since an ASSERT cannot be used in a function that returns a value. The test
  // therefore goes on after a failure and gets the error text as its value.
  Json ok(std::string_view command, std::string_view payload) {
    Answer a = t.call(command, payload);
    EXPECT_TRUE(a.ok) << command << " " << payload << " -> " << dump_compact(a.value);
    return a.value;
  }
  std::string err(std::string_view command, std::string_view payload) {
    Answer a = t.call(command, payload);
    EXPECT_FALSE(a.ok) << command << " " << payload << " -> " << dump_compact(a.value);
    return a.value.is_string() ? a.value.get<std::string>() : dump_compact(a.value);
  }
  // The SQL goes through Json(...).dump() so that quotes in it are escaped, while params is pasted
  // in as it stands and must already be a JSON array. Doubled braces are fmt's way to write a
  // single one.
  Json execute(std::string_view sql, std::string_view params, std::string_view method) {
    return ok("db_execute", fmt::format(R"j({{"args":{{"sql":{},"params":{},"method":"{}"}}}})j", Json(sql).dump(),
                                        params, method));
  }
  std::string execute_error(std::string_view sql, std::string_view params, std::string_view method) {
    return err("db_execute", fmt::format(R"j({{"args":{{"sql":{},"params":{},"method":"{}"}}}})j", Json(sql).dump(),
                                         params, method));
  }
  // Reads through "values", so the count is the first column of the only row: {"rows":[[2]]} gives
  // 2.
  std::int64_t rows_in_t() {
    return execute("SELECT count(*) FROM t", "[]", "values")["rows"][0][0].get<std::int64_t>();
  }
  TestCore t;
};

// "all" returns whole rows, "get" the first row still wrapped in a list, and "values" only the
// first column of each row. A blob becomes base64 text behind a prefix: the bytes 00 ff give
// "base64:AP8=".
TEST_F(Bridge, ColumnValuesMapToJson) {
  const char* sql = "SELECT 1, 'a', NULL, 2.5, x'00ff'";
  EXPECT_EQ(dump_compact(execute(sql, "[]", "all")), R"j({"rows":[[1,"a",null,2.5,"base64:AP8="]]})j");
  EXPECT_EQ(dump_compact(execute(sql, "[]", "get")), R"j({"rows":[[1,"a",null,2.5,"base64:AP8="]]})j");
  EXPECT_EQ(dump_compact(execute(sql, "[]", "values")), R"j({"rows":[[1]]})j");

  struct Case {
    const char* sql;
    const char* rows;
  };
  // 1e999 overflows to infinity, which JSON cannot hold, so it arrives as null. An empty blob
  // keeps its prefix and so stays distinct from empty text, and 1.0 keeps its decimal point and so
  // stays distinct from the integer 1.
  const Case cases[] = {
      {"SELECT 1 WHERE 0", "[]"},
      {"SELECT 1e999, -1e999", "[[null,null]]"},
      {"SELECT x''", R"j([["base64:"]])j"},
      {"SELECT 9223372036854775807, -9223372036854775808", "[[9223372036854775807,-9223372036854775808]]"},
      {"SELECT 0.1, 1.0, 1e300", "[[0.1,1.0,1e+300]]"},
      {"SELECT 'é€😀'", R"j([["é€😀"]])j"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump_compact(execute(c.sql, "[]", "all")["rows"]), c.rows) << c.sql;
  EXPECT_EQ(dump_compact(execute("SELECT 1 UNION ALL SELECT 2", "[]", "get")["rows"]), "[[1]]");
  EXPECT_EQ(dump_compact(execute("SELECT 1, 2 UNION ALL SELECT 3, 4", "[]", "values")["rows"]), "[[1],[3]]");
}

TEST_F(Bridge, ParametersBindByPosition) {
  struct Case {
    const char* param;
    const char* type;
    Json value;
  };
  // Integers up to 2^63-1 stay integers; one more no longer fits SQLite's signed 64 bits and is
  // bound as a real. Text that looks like an encoded blob is bound as plain text, so a blob read
  // from one query does not turn back into a blob when passed to another. Arrays and objects are
  // bound as their compact JSON text.
  const Case cases[] = {
      {"true", "integer", Json(1)},
      {"false", "integer", Json(0)},
      {"9223372036854775807", "integer", Json(9223372036854775807LL)},
      {"9223372036854775808", "real", Json(9223372036854775808.0)},
      {"18446744073709551615", "real", Json(18446744073709551615.0)},
      {"-1", "integer", Json(-1)},
      {"1.0", "real", Json(1.0)},
      {"2e3", "real", Json(2000.0)},
      {"\"x\"", "text", Json("x")},
      {"\"base64:AP8=\"", "text", Json("base64:AP8=")},
      {"[1, 2]", "text", Json("[1,2]")},
      {"{\"a\": {\"b\": [true]}}", "text", Json(R"j({"a":{"b":[true]}})j")},
      {"null", "null", Json(nullptr)},
  };
  for (const auto& c : cases) {
    // ?1 appears twice but is one parameter, so a single value serves both columns. typeof shows
    // how SQLite stored it, which the returned JSON alone would not prove.
    Json rows = execute("SELECT typeof(?1), ?1", std::string("[") + c.param + "]", "get")["rows"];
    // Must stop the test here, because the lines below index the first row.
    ASSERT_EQ(rows.size(), 1u) << c.param;
    EXPECT_EQ(rows[0][0], c.type) << c.param;
    EXPECT_TRUE(json_equal_strict(rows[0][1], c.value)) << c.param << " -> " << dump_compact(rows[0][1]);
  }
  // Named placeholders are numbered in order of first appearance and a bare ? takes the next
  // number, so the names play no part in which value goes where.
  EXPECT_EQ(dump_compact(execute("SELECT :a, @b, $c, ?", "[1, 2, 3, 4]", "all")["rows"]), "[[1,2,3,4]]");
}

TEST_F(Bridge, WrongNumberOfParameters) {
  struct Case {
    const char* sql;
    const char* params;
    const char* message;
  };
  // Counting stops at the first surplus value, so three values for one placeholder report "Got 2",
  // the same as two values do.
  const Case cases[] = {
      {"INSERT INTO t (a) VALUES (?)", "[1, 2]", "Got 2, needed 1"},
      {"INSERT INTO t (a) VALUES (?)", "[1, 2, 3]", "Got 2, needed 1"},
      {"INSERT INTO t (a) VALUES (?)", "[]", "Got 0, needed 1"},
      {"SELECT 1", "[1, 2]", "Got 1, needed 0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(execute_error(c.sql, c.params, "run"),
              std::string("Database error: Wrong number of parameters passed to query. ") + c.message)
        << c.sql << " " << c.params;
  EXPECT_EQ(rows_in_t(), 0);
}

// What counts is whether a row comes out, not the kind of statement: SELECT 1 fails under "run",
// while a SELECT that finds nothing passes with empty rows.
TEST_F(Bridge, RunRefusesStatementsThatYieldRows) {
  EXPECT_EQ(execute_error("SELECT 1", "[]", "run"),
            "Database error: Execute returned results - did you mean to call query?");
  EXPECT_EQ(dump_compact(execute("SELECT 1 WHERE 0", "[]", "run")), R"j({"rows":[]})j");
  EXPECT_EQ(dump_compact(execute("INSERT INTO t VALUES (1, 2), (3, 4)", "[]", "run")), R"j({"rows":[]})j");
  EXPECT_EQ(rows_in_t(), 2);
}

TEST_F(Bridge, OnlyTheFirstStatementOfTheTextRuns) {
  execute("INSERT INTO t VALUES (1, 2)", "[]", "run");
  // The DELETE behind the semicolon is dropped without an error, which the row count below
  // confirms.
  EXPECT_EQ(dump_compact(execute("SELECT a FROM t; DELETE FROM t", "[]", "all")["rows"]), "[[1]]");
  EXPECT_EQ(rows_in_t(), 1);
}

TEST_F(Bridge, TextsWithoutAStatementAndRefusedStatementsFail) {
  // rfind(prefix, 0) == 0 is a "starts with" test; it is used where only the beginning of the
  // message is pinned down.
  for (const char* sql : {"", "   ", "-- only a comment"})
    EXPECT_EQ(execute_error(sql, "[]", "all").rfind("Database error: ", 0), 0u) << sql;
  EXPECT_EQ(execute_error("SELEC 1", "[]", "all"), "Database error: near \"SELEC\": syntax error in SELEC 1 at offset 0");
  EXPECT_EQ(execute_error("SELECT * FROM nowhere", "[]", "all").rfind("Database error: no such table: nowhere", 0), 0u);
  // Text that is not UTF-8 fails the whole call.
  EXPECT_EQ(execute_error("SELECT 'ok' UNION ALL SELECT CAST(x'ff' AS TEXT)", "[]", "all").rfind("Database error: ", 0),
            0u);
}

TEST_F(Bridge, ArgumentsInArrayFormAndUnknownMethods) {
  // Arguments may also come as an array in the order sql, params, method, both for the command
  // itself and for a statement inside a transaction.
  EXPECT_EQ(dump_compact(ok("db_execute", R"j({"args":["SELECT 7", [], "get"]})j")), R"j({"rows":[[7]]})j");
  EXPECT_EQ(dump_compact(ok("db_transaction", R"j({"args":{"statements":[["SELECT 8", [], "values"]]}})j")),
            R"j({"results":[{"rows":[[8]]}]})j");
  // An unknown method or an absent params field is refused while the arguments are read. The
  // INSERTs in these payloads are valid SQL, so the zero count at the end shows that none of them
  // ran. Method names are case-sensitive: "Run" is refused as well.
  EXPECT_EQ(err("db_execute", R"j({"args":{"sql":"INSERT INTO t VALUES (1, 2)","params":[],"method":"first"}})j"),
            "invalid args `args` for command `db_execute`: unknown variant `first`, expected one of `run`, `all`, "
            "`get`, `values`");
  EXPECT_EQ(err("db_execute", R"j({"args":{"sql":"INSERT INTO t VALUES (1, 2)","method":"run"}})j"),
            "invalid args `args` for command `db_execute`: missing field `params`");
  EXPECT_EQ(err("db_transaction",
                R"j({"args":{"statements":[{"sql":"INSERT INTO t VALUES (1, 2)","params":[],"method":"Run"}]}})j")
                .rfind("invalid args `args` for command `db_transaction`: unknown variant `Run`", 0),
            0u);
  EXPECT_EQ(rows_in_t(), 0);
}

TEST_F(Bridge, TransactionAnswersEachStatementByItsMethod) {
  // Later statements see what earlier ones wrote. The INSERT with RETURNING yields a row and so
  // uses "all", as "run" would refuse it. The last two run the same SELECT over two rows: "get"
  // keeps the first row, "values" the first column of both.
  Json answer = ok("db_transaction", R"j({"args":{"statements":[
      {"sql":"INSERT INTO t VALUES (?, ?)","params":[1,"x"],"method":"run"},
      {"sql":"INSERT INTO t VALUES (2, 'y') RETURNING a","params":[],"method":"all"},
      {"sql":"SELECT a, b FROM t ORDER BY a","params":[],"method":"get"},
      {"sql":"SELECT a, b FROM t ORDER BY a","params":[],"method":"values"}]}})j");
  EXPECT_EQ(dump_compact(answer),
            R"j({"results":[{"rows":[]},{"rows":[[2]]},{"rows":[[1,"x"]]},{"rows":[[1],[2]]}]})j");
  EXPECT_EQ(dump_compact(ok("db_transaction", R"j({"args":{"statements":[]}})j")), R"j({"results":[]})j");
}

TEST_F(Bridge, TransactionRollsBackAtItsFirstFailure) {
  std::string e = err("db_transaction", R"j({"args":{"statements":[
      {"sql":"INSERT INTO t VALUES (1, 1)","params":[],"method":"run"},
      {"sql":"INSERT INTO nowhere VALUES (1)","params":[],"method":"run"},
      {"sql":"INSERT INTO t VALUES (3, 3)","params":[],"method":"run"}]}})j");
  EXPECT_EQ(e.rfind("Database error: no such table: nowhere", 0), 0u) << e;
  // The first INSERT had succeeded by itself, so zero rows proves that it was rolled back.
  EXPECT_EQ(rows_in_t(), 0);

  // A failing COMMIT (a deferred foreign key still broken) rolls back too.
  e = err("db_transaction", R"j({"args":{"statements":[
      {"sql":"PRAGMA defer_foreign_keys = ON","params":[],"method":"run"},
      {"sql":"INSERT INTO t VALUES (5, 5)","params":[],"method":"run"},
      {"sql":"INSERT INTO teams (id, org_id, name) VALUES ('t9', 'no-such-org', 'T')","params":[],"method":"run"}]}})j");
  // With the check deferred, the insert into teams passes and the broken reference only shows at
  // COMMIT, after every statement has succeeded.
  EXPECT_EQ(e, "Database error: FOREIGN KEY constraint failed");
  EXPECT_EQ(rows_in_t(), 0);
  // The connection is usable afterwards and not left inside a transaction.
  EXPECT_EQ(dump_compact(ok("db_transaction",
                            R"j({"args":{"statements":[{"sql":"INSERT INTO t VALUES (6, 6)","params":[],"method":"run"}]}})j")),
            R"j({"results":[{"rows":[]}]})j");
  EXPECT_EQ(rows_in_t(), 1);
}

TEST_F(Bridge, DebugLinesOnlyWhenDebugLoggingIsOn) {
  execute("INSERT INTO t VALUES (1, 2), (3, 4)", "[]", "run");
  // Has to be checked before the level changes: the UPDATE below also touches two rows and logs
  // this very text.
  EXPECT_FALSE(t.log->contains(LogLevel::Debug, "db_execute (run): rows_affected=2"));
  t->log().set_level(LogLevel::Debug);
  execute("UPDATE t SET b = 0", "[]", "run");
  execute("SELECT a FROM t", "[]", "get");
  execute("SELECT a FROM t", "[]", "values");
  EXPECT_TRUE(t.log->contains(LogLevel::Debug, "db_execute (run): rows_affected=2"));
  EXPECT_TRUE(t.log->contains(LogLevel::Debug, "db_execute (Get): 1 rows returned"));
  EXPECT_TRUE(t.log->contains(LogLevel::Debug, "db_execute (Values): 2 rows returned"));
  for (const auto& l : t.log->lines()) {
    if (l.level == LogLevel::Debug) {
      EXPECT_EQ(l.target, "zelt_desktop_lib::commands::db");
    }
  }
}

TEST_F(Bridge, NestedUseOnOneThreadFails) {
  DbExecuteArgs one{"SELECT 1", {}, DbMethod::All};
  DbTransactionArgs list{{DbStatement{"SELECT 1", {}, DbMethod::All}}};
  // While this guard lives, the same thread asking for the database again must get an error
  // instead of waiting for itself forever.
  db::DatabaseGuard held(t->database());
  // The unary plus turns each captureless lambda into a function pointer of one common type,
  // without which the braced list could not be looped over.
  for (auto run : {+[](Core& c, const DbExecuteArgs& a, const DbTransactionArgs&) { run_db_execute(c, a); },
                   +[](Core& c, const DbExecuteArgs&, const DbTransactionArgs& l) { run_db_transaction(c, l); }}) {
    try {
      run(*t, one, list);
      ADD_FAILURE() << "nested use succeeded";
    } catch (const AppError& e) {
      EXPECT_EQ(e.display(), "Database error: The database is already in use on this thread (nested access)");
    }
  }
}

TEST(BridgeBeforeSetUp, AnswersDbNotInitialized) {
  TestCore t;
  EXPECT_EQ(dump_compact(t.call("db_execute", R"j({"args":["SELECT 1", [], "all"]})j").value),
            "\"Database error: DB not initialized\"");
  // The statement list is empty, yet the call still fails: the database is required even when
  // there is nothing to run.
  EXPECT_EQ(dump_compact(t.call("db_transaction", R"j({"args":[[]]})j").value),
            "\"Database error: DB not initialized\"");
}

}  // namespace
}  // namespace zelt
