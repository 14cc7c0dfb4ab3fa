#pragma once
// Integer columns read strictly: a stored value of another type is a database
// fault, as it is for the text columns (`Statement::required_text`).
#include <cstdint>
#include <optional>

#include "core/db/connection.h"

namespace zelt::db {

std::int64_t required_integer(const db::Statement& row, int i);
// The same, NULL allowed.
std::optional<std::int64_t> nullable_integer(const db::Statement& row, int i);

}  // namespace zelt::db
