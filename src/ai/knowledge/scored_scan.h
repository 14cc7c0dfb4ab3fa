#pragma once
// One pass over candidate rows that scores each stored vector while the
// statement steps, reading the BLOB in place, and keeps only (score, rowid):
// no row's text is copied until the ranking says it will be answered.
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ai/knowledge/ranking.h"
#include "core/db/connection.h"

namespace zelt::ai {

// A text column the answer reads later by rowid: its place and name in the
// answer's row, and whether it may be NULL.
struct AnswerColumn {
  int index;
  std::string_view name;
  bool nullable;
};

// Gives the row's score, or none to leave it out.
using BlobScore = std::function<std::optional<double>(std::string_view stored)>;

// Steps `scan`, whose columns are the node's rowid, typeof() of each answer
// column in order, and last the stored vector. A value of the wrong storage
// class in any candidate row fails the whole scan as a database error, as
// reading that row whole would; `blob` names the vector's place in the answer.
std::vector<ScoredRow> scan_scored_rows(db::Statement& scan, std::span<const AnswerColumn> columns,
                                        const AnswerColumn& blob, const BlobScore& score);

}  // namespace zelt::ai
