#pragma once
// How a stored database value travels in a record file, and back.
#include "core/db/connection.h"
#include "core/db/value.h"
#include "core/json.h"

namespace zelt::sync {

// NULL → null, INTEGER → integer, REAL → number (NaN and infinities → null),
// TEXT → string (ill-formed UTF-8 replaced by U+FFFD), BLOB → {"$b64": Base64}.
Json sql_value_to_json(const db::Value& value);

// null → NULL, booleans → 1/0, integers → INTEGER (above the 64-bit signed range
// → REAL), other numbers → REAL, strings → TEXT, {"$b64": text} → BLOB (strict
// Base64; a text that does not decode → NULL, a non-text member → empty BLOB),
// every other object and every array → TEXT of its compact JSON.
db::Value json_to_sql_value(const Json& value);

// The current row of a statement as a row object: column name → value above,
// in the statement's column order.
Json statement_row_to_json(const db::Statement& statement);

}  // namespace zelt::sync
