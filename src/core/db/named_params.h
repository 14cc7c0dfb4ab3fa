#pragma once
// Statements whose parameters are named (":from", ":target"): each value is
// bound by its name, so a statement that uses one value in several places, or
// several statements sharing one set of values, cannot bind a value to the
// wrong place by its position.
#include <string_view>
#include <vector>

#include "core/db/connection.h"

namespace zelt::db {

struct NamedValue {
  std::string_view name;  // with its prefix, as written in the statement: ":from"
  Value value;
};
using NamedValues = std::vector<NamedValue>;

// Prepares the statement (kept for reuse) and binds every parameter it names
// from `values`; values it does not name are left out. A parameter without a
// value, or one without a name, fails as a database error before anything runs.
Statement prepare_named(Connection& conn, std::string_view sql, const NamedValues& values);

// Runs the statement to its end; the number of changed rows.
std::int64_t run_named(Connection& conn, std::string_view sql, const NamedValues& values);

}  // namespace zelt::db
