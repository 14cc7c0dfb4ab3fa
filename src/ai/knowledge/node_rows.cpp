/*
 * Infinite scores become null as NaN does, since JSON can write neither.
 */
#include "ai/knowledge/node_rows.h"

#include <cmath>

namespace zelt::ai {

Json score_json(double score) { return std::isfinite(score) ? Json(score) : Json(nullptr); }

}  // namespace zelt::ai
