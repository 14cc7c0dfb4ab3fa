/*
 * Walks the parameters a cached statement declares and binds each from the value of the same name,
 * then optionally steps it to the end.
 */
#include "core/db/named_params.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/error.h"

namespace zelt::db {

Statement prepare_named(Connection& conn, std::string_view sql, const NamedValues& values) {
  Statement st = conn.prepare_cached(sql);
  // SQLite numbers parameters from 1 and gives a repeated name one index, so `:a, :b, :a` takes
  // two passes.
  for (int i = 1; i <= st.parameter_count(); ++i) {
    const char* raw_name = sqlite3_bind_parameter_name(st.raw(), i);
    if (!raw_name) throw AppError::database(fmt::format("Parameter {} has no name", i), SQLITE_RANGE, SQLITE_RANGE);
    const std::string_view name(raw_name);
    // The first entry wins if a name occurs twice.
    const auto it = std::ranges::find(values, name, &NamedValue::name);
    if (it == values.end())
      throw AppError::database(fmt::format("No value for parameter {}", name), SQLITE_RANGE, SQLITE_RANGE);
    st.bind(i, it->value);
  }
  return st;
}

std::int64_t run_named(Connection& conn, std::string_view sql, const NamedValues& values) {
  Statement st = prepare_named(conn, sql, values);
  while (st.step()) {
  }
  return conn.changes();
}

}  // namespace zelt::db
