#include "ai/knowledge/node_rows.h"

#include <cmath>

#include <fmt/format.h>

#include "core/error.h"

namespace zelt::ai {

void read_node_row(db::Statement& row, std::int64_t rowid) {
  row.reset();
  row.bind(1, db::Value(static_cast<long long>(rowid)));
  if (!row.step()) throw AppError::database(fmt::format("Query returned no rows for node row {}", rowid));
}

Json score_json(double score) { return std::isfinite(score) ? Json(score) : Json(nullptr); }

}  // namespace zelt::ai
