/*
 * Carries SQL from the page to SQLite and rows back as JSON. Parameters turn from JSON nodes into
 * bound values, each stepped row turns into a JSON array, and the collected rows are then cut to
 * the shape the method asks for. Both commands do this as blocking work and hold the database
 * guard while statements run. A transaction collects its rows under the guard and shapes them
 * after the commit and the release, so no result is returned unless every statement succeeded.
 */
#include "commands/db.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/blocking_work.h"
#include "core/base64.h"
#include "core/error.h"
#include "core/utf8_text.h"

namespace zelt {

namespace {

constexpr std::string_view kLogTarget = "zelt_desktop_lib::commands::db";

db::Value bind_value(const json::Node& n) {
  using K = json::Node::Kind;
  switch (n.kind) {
    case K::Null: return db::Value();
    case K::Bool: return db::Value(n.boolean);
    case K::Int: return db::Value(static_cast<long long>(n.int_value));
    case K::UInt:
      // SQLite integers are signed 64-bit. 9223372036854775807 still binds as an integer; one more
      // binds as a double, which may lose the last digits of larger values.
      if (n.uint_value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return db::Value(static_cast<long long>(n.uint_value));
      return db::Value(static_cast<double>(n.uint_value));
    case K::Float: return db::Value(n.float_value);
    case K::String: return db::Value(n.text);  // never a BLOB, even for a "base64:" text
    case K::Array:
    // SQLite has no nested values, so an array such as [1, 2] is bound as its compact JSON text.
    case K::Object: return db::Value(dump_compact(json::to_json(n)));
  }
  return db::Value();
}

Json column_json(const db::Statement& s, int i) {
  // SQLite types each value, not the column, so the same column may give a number in one row and
  // text in the next.
  switch (s.column_type(i)) {
    case SQLITE_INTEGER: return Json(s.integer(i));
    case SQLITE_FLOAT: {
      double d = s.real(i);
      // JSON has no way to write an infinity, so it comes back as null.
      return std::isfinite(d) ? Json(d) : Json(nullptr);
    }
    case SQLITE_TEXT: {
      std::string text = s.text(i);
      // SQLite stores TEXT without checking its encoding, while JSON text must be UTF-8. One bad
      // value fails the whole query; the column index in the message counts from 0.
      if (!is_valid_utf8(text))
        throw AppError::database(fmt::format("The text in column {} ({}) is not valid UTF-8", i, s.column_name(i)));
      return Json(std::move(text));
    }
    case SQLITE_BLOB: {
      const void* bytes = sqlite3_column_blob(s.raw(), i);
      auto size = static_cast<std::size_t>(sqlite3_column_bytes(s.raw(), i));
      // SQLite gives a null pointer for an empty BLOB, which becomes the bare prefix "base64:".
      // The prefix works one way: sent back as a parameter, the text is bound as a string.
      return Json("base64:" + (bytes ? base64_encode(bytes, size) : std::string()));
    }
    default: return Json(nullptr);
  }
}

db::Statement prepare_bound(db::Connection& conn, std::string_view sql, const std::vector<json::Node>& params) {
  db::Statement s = conn.prepare(sql);
  s.bind_all(bind_json_params(params));
  return s;
}

const char* method_name(DbMethod m) {
  switch (m) {
    case DbMethod::Run: return "Run";
    case DbMethod::All: return "All";
    case DbMethod::Get: return "Get";
    case DbMethod::Values: return "Values";
  }
  return "";
}

Json rows_object(Json rows) { return Json{{"rows", std::move(rows)}}; }

}  // namespace

std::vector<db::Value> bind_json_params(const std::vector<json::Node>& params) {
  std::vector<db::Value> out;
  out.reserve(params.size());
  for (const auto& p : params) out.push_back(bind_value(p));
  return out;
}

std::int64_t execute_sql(db::Connection& conn, std::string_view sql, const std::vector<json::Node>& params) {
  db::Statement s = prepare_bound(conn, sql, params);
  // The refusal depends on a row being produced, not on the kind of statement: a SELECT that finds
  // nothing passes, one that finds a row throws.
  if (s.step())
    throw AppError::database("Execute returned results - did you mean to call query?", SQLITE_MISUSE, SQLITE_MISUSE);
  return conn.changes();
}

std::vector<JsonRow> query_json_rows(db::Connection& conn, std::string_view sql,
                                     const std::vector<json::Node>& params) {
  db::Statement s = prepare_bound(conn, sql, params);
  const int columns = s.column_count();
  std::vector<JsonRow> rows;
  // Stepping is what executes the statement, so an UPDATE sent with "all" still takes effect and
  // gives an empty list.
  while (s.step()) {
    JsonRow row = Json::array();
    for (int i = 0; i < columns; ++i) row.push_back(column_json(s, i));
    rows.push_back(std::move(row));
  }
  return rows;
}

// For the rows [1, "a"] and [2, "b"], All gives both, Get gives [[1, "a"]], Values gives [[1],
// [2]] and Run gives []. With no rows each of them gives an empty array, never null.
Json shape_rows_for_method(DbMethod method, std::vector<JsonRow> rows) {
  Json out = Json::array();
  switch (method) {
    case DbMethod::Run: break;
    case DbMethod::All:
      for (auto& r : rows) out.push_back(std::move(r));
      break;
    case DbMethod::Get:
      if (!rows.empty()) out.push_back(std::move(rows.front()));
      break;
    case DbMethod::Values:
      for (auto& r : rows) {
        JsonRow first = Json::array();
        if (!r.empty()) first.push_back(std::move(r[0]));
        out.push_back(std::move(first));
      }
      break;
  }
  return out;
}

Json run_db_execute(Core& core, const DbExecuteArgs& args) {
  db::DatabaseGuard guard(core.database());
  auto& conn = guard.conn();
  if (args.method == DbMethod::Run) {
    auto changed = execute_sql(conn, args.sql, args.params);
    // The number of changed rows goes to the log only; the page gets an empty row list.
    core.log().debug(kLogTarget, "db_execute (run): rows_affected={}", changed);
    return rows_object(Json::array());
  }
  Json rows = shape_rows_for_method(args.method, query_json_rows(conn, args.sql, args.params));
  core.log().debug(kLogTarget, "db_execute ({}): {} rows returned", method_name(args.method), rows.size());
  return rows_object(std::move(rows));
}

Json run_db_transaction(Core& core, const DbTransactionArgs& args) {
  // Outlives the guard's block, so the shaping below does not keep other users of the connection
  // waiting.
  std::vector<std::vector<JsonRow>> collected;
  {
    db::DatabaseGuard guard(core.database());
    auto& conn = guard.conn();
    // Rolls back on the first failing statement or a failed COMMIT; the
    // failure of that ROLLBACK is ignored.
    db::Transaction tx(conn, "BEGIN DEFERRED");
    for (const auto& statement : args.statements) {
      if (statement.method == DbMethod::Run) {
        execute_sql(conn, statement.sql, statement.params);
        // The empty entry keeps collected[i] in step with statements[i], by which the shaping loop
        // pairs rows with methods.
        collected.emplace_back();
      } else {
        collected.push_back(query_json_rows(conn, statement.sql, statement.params));
      }
    }
    tx.commit();
  }
  Json results = Json::array();
  for (std::size_t i = 0; i < collected.size(); ++i)
    results.push_back(rows_object(shape_rows_for_method(args.statements[i].method, std::move(collected[i]))));
  return Json{{"results", std::move(results)}};
}

namespace commands {

Json db_execute(CallContext& ctx) {
  auto args = ctx.args<DbExecuteArgs>();
  Core& core = ctx.core();
  return run_blocking_work(core, "db task join error", [&] { return run_db_execute(core, args); });
}

Json db_transaction(CallContext& ctx) {
  auto args = ctx.args<DbTransactionArgs>();
  Core& core = ctx.core();
  return run_blocking_work(core, "db transaction join error", [&] { return run_db_transaction(core, args); });
}

}  // namespace commands

}  // namespace zelt
