#pragma once
// The SQL bridge: the front end's data layer runs its own SQL text on the one
// shared connection, one statement per `db_execute`, or a list of statements as
// one all-or-nothing `db_transaction`. Parameters bind by position from JSON
// values; rows come back as lists of JSON values in column order.
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "core/json_node.h"
#include "dispatch/call_context.h"
#include "dispatch/decode.h"
#include "dispatch/describe.h"

namespace zelt {

// How a statement's result is returned.
enum class DbMethod {
  Run,     // executed; no rows (a statement that yields a row fails)
  All,     // every row
  Get,     // the first row only
  Values,  // every row, cut to its first column
};

}  // namespace zelt

// A method is one of the JSON strings "run", "all", "get", "values".
namespace zelt::decode {
inline constexpr std::string_view kDbMethodNames[] = {"run", "all", "get", "values"};
template <>
struct Decoder<DbMethod> {
  static DbMethod decode(const Node& n) { return static_cast<DbMethod>(decode_variant(n, "DbMethod", kDbMethodNames)); }
};
template <>
struct Describe<DbMethod> {
  static Json describe() { return describe_choice(kDbMethodNames); }
};
}  // namespace zelt::decode

namespace zelt {

struct DbStatement {
  std::string sql;
  std::vector<json::Node> params;
  DbMethod method = DbMethod::Run;
  ZELT_RECORD(DbStatement, ZELT_FIELD(sql), ZELT_FIELD(params), ZELT_FIELD(method))
};

struct DbExecuteArgs {
  std::string sql;
  std::vector<json::Node> params;
  DbMethod method = DbMethod::Run;
  ZELT_RECORD(DbExecuteArgs, ZELT_FIELD(sql), ZELT_FIELD(params), ZELT_FIELD(method))
};

struct DbTransactionArgs {
  std::vector<DbStatement> statements;
  ZELT_RECORD(DbTransactionArgs, ZELT_FIELD(statements))
};

using JsonRow = Json;  // a JSON array of column values

// The bindable values of `params`, in order.
std::vector<db::Value> bind_json_params(const std::vector<json::Node>& params);
// Runs a statement that yields no row; gives the number of changed rows.
std::int64_t execute_sql(db::Connection& conn, std::string_view sql, const std::vector<json::Node>& params);
// Steps the statement to its end, collecting every row.
std::vector<JsonRow> query_json_rows(db::Connection& conn, std::string_view sql,
                                     const std::vector<json::Node>& params);
// The rows a method returns from the collected rows.
Json shape_rows_for_method(DbMethod method, std::vector<JsonRow> rows);

// The database work of the two commands, on the calling thread under the guard.
Json run_db_execute(Core& core, const DbExecuteArgs& args);
Json run_db_transaction(Core& core, const DbTransactionArgs& args);

namespace commands {
Json db_execute(CallContext& ctx);
Json db_transaction(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
