#pragma once
// What the rankings by meaning share once ranked: the answered node's own row,
// read by rowid, and the score as the answer writes it.
#include <cstdint>

#include "core/db/connection.h"
#include "core/json.h"

namespace zelt::ai {

// Steps `row`, a statement of one node's columns with ?1 the node's rowid, onto
// that node. The ranking read it in the same transaction, so a missing row is
// a database fault.
void read_node_row(db::Statement& row, std::int64_t rowid);

// The score, or null when it is not a number.
Json score_json(double score);

}  // namespace zelt::ai
