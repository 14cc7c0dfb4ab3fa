#pragma once
// One SQLite connection and its statements. Failures throw AppError of kind
// Database with SQLite's message (and "{} in {} at offset {}" when SQLite names
// the offending token).
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/db/row_changes.h"
#include "core/db/value.h"

namespace zelt::db {

class Connection;

// A statement the connection keeps prepared for reuse.
struct CachedStatement {
  sqlite3_stmt* stmt = nullptr;
  bool in_use = false;
  std::uint64_t last_used = 0;
};

// The name of a storage class as the database errors spell it.
const char* storage_class_name(int sqlite_type);

class Statement {
 public:
  Statement() = default;
  Statement(Connection& conn, sqlite3_stmt* stmt, std::string sql, CachedStatement* cached = nullptr);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  int parameter_count() const;
  void bind(int index, const Value& value);  // 1-based
  void bind_all(const std::vector<Value>& values);
  // Steps once: true when a row is ready.
  bool step();
  void reset();

  int column_count() const;
  std::string column_name(int i) const;
  int column_type(int i) const;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
  bool is_null(int i) const;
  std::int64_t integer(int i) const;
  double real(int i) const;
  std::string text(int i) const;  // NULL gives ""
  std::optional<std::string> optional_text(int i) const;
  // A column that must hold UTF-8 TEXT: any other storage class (NULL
  // included) or ill-formed text fails as a database error, where `text`
  // would convert silently.
  std::string required_text(int i) const;
  // The same, NULL allowed.
  std::optional<std::string> nullable_text(int i) const;
  Value value(int i) const;

  sqlite3_stmt* raw() const { return stmt_; }
  const std::string& sql() const { return sql_; }

 private:
  void release();

  Connection* conn_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::string sql_;
  CachedStatement* cached_ = nullptr;  // set: given back to the cache, not finalized
};

class Connection {
 public:
  // Opens (creating when missing) for reading and writing with the busy timeout.
  static Connection open(const std::filesystem::path& path, int busy_timeout_ms = 5000);
  // Opens an existing file for reading only.
  static Connection open_read_only(const std::filesystem::path& path, int busy_timeout_ms = 5000);
  static Connection open_memory();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs every statement of the text in turn; stops at the first failure. No transaction.
  void exec_batch(std::string_view sql);
  // Prepares the first statement of the text (the rest is ignored). A text without
  // a statement fails.
  Statement prepare(std::string_view sql);

  // Like `prepare`, but the statement is kept for the next use of the same text
  // (the helpers below run the same texts per record and per table). A text
  // whose kept statement is still in use (a nested query) gets a fresh one.
  Statement prepare_cached(std::string_view sql);

  // Runs one statement to its end and gives the number of changed rows.
  std::int64_t run(std::string_view sql, const std::vector<Value>& params = {});
  // The first column of the first row; none when there is no row or it is NULL.
  std::optional<Value> query_value(std::string_view sql, const std::vector<Value>& params = {});
  std::optional<std::int64_t> query_int(std::string_view sql, const std::vector<Value>& params = {});
  std::optional<std::string> query_text(std::string_view sql, const std::vector<Value>& params = {});
  // Calls `row` for each row of the statement.
  void for_each(std::string_view sql, const std::vector<Value>& params, const std::function<void(Statement&)>& row);

  // Column names of a table in declaration order; empty when it does not exist.
  std::vector<std::string> table_columns(std::string_view table);

  std::int64_t changes() const;
  std::int64_t last_insert_rowid() const;
  // The rows written on this connection in watched tables (recording starts
  // with the first call).
  RowChanges& row_changes();
  // Unique to this connection within the process, so a copy of its rows knows
  // when the connection was replaced.
  std::uint64_t serial() const { return serial_; }
  // PRAGMA data_version: changes when another connection commits to the file.
  std::int64_t data_version();
  bool in_transaction() const;
  sqlite3* raw() const { return db_; }

  // The AppError for the connection's last failure.
  [[noreturn]] void fail(int rc, std::string_view sql = {}, int offset = -1) const;

 private:
  explicit Connection(sqlite3* db);
  sqlite3_stmt* prepare_raw(std::string_view sql);
  void clear_cache();

  using Cache = std::unordered_map<std::string, CachedStatement>;
  static constexpr std::size_t kCacheCapacity = 128;
  sqlite3* db_ = nullptr;
  std::unique_ptr<Cache> cache_;  // behind a pointer: statements hold slots across moves
  std::uint64_t use_counter_ = 0;
  std::uint64_t serial_ = 0;
  std::unique_ptr<RowChanges> row_changes_;  // behind a pointer: SQLite keeps its address
};

// BEGIN on construction; ROLLBACK on destruction unless committed.
class Transaction {
 public:
  explicit Transaction(Connection& conn, std::string_view begin = "BEGIN DEFERRED");
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Connection& conn_;
  bool done_ = false;
};

// Quotes an identifier for SQL ("name", doubled inner quotes). Only for names
// that come from compiled constants or the database's own answers.
std::string quote_identifier(std::string_view name);

}  // namespace zelt::db
