/*
 * Wraps SQLite connections and prepared statements in owning objects and turns SQLite failures
 * into AppError. The query helpers share one path: take a statement from the cache, bind its
 * parameters, step it, and copy any result out before the Statement's destructor gives it back. A
 * cached statement stays marked in use while a Statement holds it, which keeps eviction and nested
 * queries of the same text away from it. Statements point to their connection and cache slot, so
 * they have to be gone before the connection closes. A Transaction sends its BEGIN, COMMIT and
 * ROLLBACK through the same connection.
 */
#include "core/db/connection.h"

#include <atomic>

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"

namespace zelt::db {

// ---- Statement ----

Statement::Statement(Connection& conn, sqlite3_stmt* stmt, std::string sql, CachedStatement* cached)
    : conn_(&conn), stmt_(stmt), sql_(std::move(sql)), cached_(cached) {}

// The source loses its handle and cache slot, so only one of the two objects releases the
// statement. A null stmt_ turns release() into a no-op.
Statement::Statement(Statement&& o) noexcept
    : conn_(o.conn_), stmt_(o.stmt_), sql_(std::move(o.sql_)), cached_(o.cached_) {
  o.stmt_ = nullptr;
  o.cached_ = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    // What this object held goes back first; otherwise its statement would leak or its cache slot
    // would stay marked in use.
    release();
    conn_ = o.conn_;
    stmt_ = o.stmt_;
    sql_ = std::move(o.sql_);
    cached_ = o.cached_;
    o.stmt_ = nullptr;
    o.cached_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { release(); }

void Statement::release() {
  if (!stmt_) return;
  if (cached_) {
    // Reset so that it holds no read lock or bound value until its next use.
    sqlite3_reset(stmt_);
    // A separate call because sqlite3_reset keeps the bindings.
    sqlite3_clear_bindings(stmt_);
    cached_->in_use = false;
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
  cached_ = nullptr;
}

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

void Statement::bind(int index, const Value& value) {
  int rc = SQLITE_OK;
  const auto& s = value.storage();
  if (std::holds_alternative<std::monostate>(s)) {
    rc = sqlite3_bind_null(stmt_, index);
  } else if (auto* i = std::get_if<std::int64_t>(&s)) {
    rc = sqlite3_bind_int64(stmt_, index, *i);
  } else if (auto* d = std::get_if<double>(&s)) {
    rc = sqlite3_bind_double(stmt_, index, *d);
  } else if (auto* t = std::get_if<std::string>(&s)) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the Value may be destroyed before the
    // statement is stepped. The explicit size keeps embedded NUL characters.
    rc = sqlite3_bind_text64(stmt_, index, t->data(), t->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } else if (auto* b = std::get_if<Blob>(&s)) {
    rc = sqlite3_bind_blob64(stmt_, index, b->bytes.data(), b->bytes.size(), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) conn_->fail(rc);
}

void Statement::bind_all(const std::vector<Value>& values) {
  int needed = parameter_count();
  if (static_cast<int>(values.size()) != needed) {
    // The reported count stops at one more than needed: 5 values for 2 parameters give "Got 3,
    // needed 2".
    throw AppError::database(
        fmt::format("Wrong number of parameters passed to query. Got {}, needed {}",
                    std::min<std::size_t>(values.size(), static_cast<std::size_t>(needed) + 1), needed),
        SQLITE_RANGE, SQLITE_RANGE);
  }
  for (int i = 0; i < needed; ++i) bind(i + 1, values[static_cast<std::size_t>(i)]);
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Anything but a row or the end throws, including SQLITE_BUSY once the busy timeout has run out.
  // fail() does not return, so no value follows.
  conn_->fail(rc);
}

// Makes the statement ready to run again; a parameter not bound afterwards is NULL.
void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }
std::string Statement::column_name(int i) const {
  const char* n = sqlite3_column_name(stmt_, i);
  return n ? n : "";
}
int Statement::column_type(int i) const { return sqlite3_column_type(stmt_, i); }
bool Statement::is_null(int i) const { return column_type(i) == SQLITE_NULL; }
std::int64_t Statement::integer(int i) const { return sqlite3_column_int64(stmt_, i); }
double Statement::real(int i) const { return sqlite3_column_double(stmt_, i); }

std::string Statement::text(int i) const {
  // sqlite3_column_text has to come before sqlite3_column_bytes: it may convert the value, and the
  // length must be that of the converted text.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  if (!p) return {};
  return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
}

// Numbers and blobs are converted as in text(), whereas nullable_text rejects them.
std::optional<std::string> Statement::optional_text(int i) const {
  if (is_null(i)) return std::nullopt;
  return text(i);
}

const char* storage_class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

std::string Statement::required_text(int i) const {
  // The type is read before text(), because SQLite leaves a column's type undefined after a
  // conversion.
  const int type = column_type(i);
  if (type != SQLITE_TEXT)
    throw AppError::database(fmt::format("Invalid column type {} at index: {}, name: {}", storage_class_name(type), i,
                                         column_name(i)),
                             SQLITE_MISMATCH, SQLITE_MISMATCH);
  std::string out = text(i);
  // SQLite stores TEXT without checking its encoding, so the storage class alone does not prove
  // valid UTF-8.
  if (!is_valid_utf8(out))
    throw AppError::database(
        fmt::format("Conversion error from type Text at index: {}, name: {}: the text is not valid UTF-8", i,
                    column_name(i)),
        SQLITE_MISMATCH, SQLITE_MISMATCH);
  return out;
}

std::optional<std::string> Statement::nullable_text(int i) const {
  if (is_null(i)) return std::nullopt;
  return required_text(i);
}

Value Statement::value(int i) const {
  switch (column_type(i)) {
    case SQLITE_INTEGER: return Value(static_cast<long long>(integer(i)));
    case SQLITE_FLOAT: return Value(real(i));
    case SQLITE_TEXT: return Value(text(i));
    case SQLITE_BLOB: {
      const void* p = sqlite3_column_blob(stmt_, i);
      auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i));
      // SQLite returns a null pointer for a blob of length zero, which becomes an empty Blob, not
      // a NULL value.
      return Value(Blob{p ? std::string(static_cast<const char*>(p), n) : std::string()});
    }
    default: return Value();
  }
}

// ---- Connection ----

namespace {

sqlite3* open_sqlite_file(const std::filesystem::path& path, int flags, int busy_timeout_ms) {
  sqlite3* db = nullptr;
  // SQLITE_OPEN_NOMUTEX drops SQLite's own lock on the connection, so callers must keep two
  // threads from using it at once. SQLITE_OPEN_URI makes a path that starts with "file:" count as
  // a URI.
  int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails. Its message and extended code are
    // copied before the close, which frees them; without a handle only rc is left to describe the
    // error.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    if (db) sqlite3_close(db);
    throw AppError::database(message, rc & 0xff, ext);
  }
  // From here on SQLite calls return extended codes, which is why fail() masks rc to get the
  // primary one.
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busy_timeout_ms);
  return db;
}

}  // namespace

Connection Connection::open(const std::filesystem::path& path, int busy_timeout_ms) {
  return Connection(open_sqlite_file(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, busy_timeout_ms));
}

Connection Connection::open_read_only(const std::filesystem::path& path, int busy_timeout_ms) {
  return Connection(open_sqlite_file(path, SQLITE_OPEN_READONLY, busy_timeout_ms));
}

Connection Connection::open_memory() {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) throw AppError::database("cannot open an in-memory database");
  return Connection(db);
}

namespace {
// Atomic so that connections opened on different threads still get distinct serials; the first one
// gets 1.
std::atomic<std::uint64_t> connection_serials{0};
}  // namespace

Connection::Connection(sqlite3* db) : db_(db), cache_(std::make_unique<Cache>()), serial_(++connection_serials) {}

Connection::Connection(Connection&& o) noexcept
    : db_(o.db_),
      cache_(std::move(o.cache_)),
      use_counter_(o.use_counter_),
      serial_(o.serial_),
      row_changes_(std::move(o.row_changes_)) {
  o.db_ = nullptr;
}
Connection& Connection::operator=(Connection&& o) noexcept {
  if (this != &o) {
    clear_cache();
    // The cached statements are finalized first, since sqlite3_close_v2 puts off the real close
    // while any statement remains.
    if (db_) sqlite3_close_v2(db_);
    db_ = o.db_;
    cache_ = std::move(o.cache_);
    use_counter_ = o.use_counter_;
    serial_ = o.serial_;
    row_changes_ = std::move(o.row_changes_);
    o.db_ = nullptr;
  }
  return *this;
}
Connection::~Connection() {
  clear_cache();
  if (db_) sqlite3_close_v2(db_);
}

void Connection::clear_cache() {
  // A moved-from connection has no cache.
  if (!cache_) return;
  for (auto& [sql, entry] : *cache_) sqlite3_finalize(entry.stmt);
  cache_->clear();
}

void Connection::fail(int rc, std::string_view sql, int offset) const {
  // The message is copied at once, because a later call on the same handle may replace it.
  std::string message = sqlite3_errmsg(db_);
  int ext = sqlite3_extended_errcode(db_);
  if (ext == 0) ext = rc;
  if (!sql.empty() && offset >= 0) message = fmt::format("{} in {} at offset {}", message, sql, offset);
  // The low byte is the primary code: SQLITE_CONSTRAINT_UNIQUE, 2067, gives 19, SQLITE_CONSTRAINT.
  // The extended code is passed on whole.
  throw AppError::database(std::move(message), rc & 0xff, ext);
}

void Connection::exec_batch(std::string_view sql) {
  const char* tail = sql.data();
  const char* end = sql.data() + sql.size();
  while (tail < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* next = nullptr;
    // Each statement is prepared only after the one before it has run, so it can use a table that
    // one created.
    int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &stmt, &next);
    // The offset counts from the start of the remaining text, so the message quotes that part and
    // not the whole batch.
    if (rc != SQLITE_OK) fail(rc, std::string_view(tail, static_cast<std::size_t>(end - tail)), sqlite3_error_offset(db_));
    if (!stmt) break;  // only white space or comments left
    // The Statement has no cache slot, so it is finalized at the end of each pass, also when
    // step() throws.
    Statement s(*this, stmt, std::string(tail, static_cast<std::size_t>(next - tail)));
    while (s.step()) {
    }
    tail = next;
  }
}

sqlite3_stmt* Connection::prepare_raw(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) fail(rc, sql, sqlite3_error_offset(db_));
  // Blank or comment-only text prepares with SQLITE_OK but yields no statement.
  if (!stmt) throw AppError::database("The SQL text holds no statement", SQLITE_MISUSE, SQLITE_MISUSE);
  return stmt;
}

Statement Connection::prepare(std::string_view sql) { return Statement(*this, prepare_raw(sql), std::string(sql)); }

Statement Connection::prepare_cached(std::string_view sql) {
  std::string key(sql);
  auto found = cache_->find(key);
  if (found != cache_->end()) {
    // Sharing the kept statement would reset the outer query's position and bindings.
    if (found->second.in_use) return prepare(sql);
    found->second.in_use = true;
    found->second.last_used = ++use_counter_;
    return Statement(*this, found->second.stmt, std::move(key), &found->second);
  }
  // Prepared before anything is evicted, so a text that fails to compile leaves the cache as it
  // was.
  sqlite3_stmt* stmt = prepare_raw(sql);
  if (cache_->size() >= kCacheCapacity) {
    auto oldest = cache_->end();
    // Finds the least recently used entry among those not in use: with last_used 7, 3 (in use) and
    // 5, the entry with 5 goes.
    for (auto it = cache_->begin(); it != cache_->end(); ++it)
      if (!it->second.in_use && (oldest == cache_->end() || it->second.last_used < oldest->second.last_used))
        oldest = it;
    // With every slot in use nothing can be evicted, so this statement stays outside the cache and
    // is finalized on release.
    if (oldest == cache_->end()) return Statement(*this, stmt, std::move(key));
    sqlite3_finalize(oldest->second.stmt);
    cache_->erase(oldest);
  }
  // The Statement may keep the slot's address because unordered_map elements do not move when the
  // table rehashes.
  auto [slot, inserted] = cache_->emplace(key, CachedStatement{stmt, true, ++use_counter_});
  return Statement(*this, stmt, std::move(key), &slot->second);
}

std::int64_t Connection::run(std::string_view sql, const std::vector<Value>& params) {
  Statement s = prepare_cached(sql);
  s.bind_all(params);
  while (s.step()) {
  }
  // For a statement that is not an INSERT, UPDATE or DELETE, this is still the count of the last
  // one that was.
  return changes();
}

std::optional<Value> Connection::query_value(std::string_view sql, const std::vector<Value>& params) {
  Statement s = prepare_cached(sql);
  s.bind_all(params);
  if (!s.step() || s.column_count() == 0 || s.is_null(0)) return std::nullopt;
  // The value is built before `s` is destroyed, which resets the statement and ends access to its
  // row.
  return s.value(0);
}

std::optional<std::int64_t> Connection::query_int(std::string_view sql, const std::vector<Value>& params) {
  Statement s = prepare_cached(sql);
  s.bind_all(params);
  if (!s.step() || s.column_count() == 0 || s.is_null(0)) return std::nullopt;
  return s.integer(0);
}

std::optional<std::string> Connection::query_text(std::string_view sql, const std::vector<Value>& params) {
  Statement s = prepare_cached(sql);
  s.bind_all(params);
  if (!s.step() || s.column_count() == 0 || s.is_null(0)) return std::nullopt;
  return s.text(0);
}

// The callback may run the same SQL again, as prepare_cached then hands out a separate statement.
// It must not step or reset the one it is given, since this loop drives it.
void Connection::for_each(std::string_view sql, const std::vector<Value>& params,
                          const std::function<void(Statement&)>& row) {
  Statement s = prepare_cached(sql);
  s.bind_all(params);
  while (s.step()) row(s);
}

std::vector<std::string> Connection::table_columns(std::string_view table) {
  std::vector<std::string> out;
  for_each(fmt::format("PRAGMA table_info({})", quote_identifier(table)), {},
           [&](Statement& s) { out.push_back(s.text(1)); });
  return out;
}

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }
std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

RowChanges& Connection::row_changes() {
  // The hook is installed once, on first use; later calls return the same record.
  if (!row_changes_) {
    row_changes_ = std::make_unique<RowChanges>();
    record_row_changes(db_, *row_changes_);
  }
  return *row_changes_;
}

// Only comparisons between values read on this same connection mean anything.
std::int64_t Connection::data_version() { return query_int("PRAGMA data_version").value_or(0); }

// ---- Transaction ----

Transaction::Transaction(Connection& conn, std::string_view begin) : conn_(conn) { conn_.exec_batch(begin); }

Transaction::~Transaction() {
  // SQLite may already have rolled back by itself after some errors, hence the in_transaction()
  // check. sqlite3_exec is called directly because exec_batch throws, which a destructor must not
  // do.
  if (!done_ && conn_.in_transaction()) sqlite3_exec(conn_.raw(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  conn_.exec_batch("COMMIT");
  // Set only after COMMIT succeeds; if it throws, the destructor still rolls back an open
  // transaction.
  done_ = true;
}

std::string quote_identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    // An inner quote is written twice: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace zelt::db
