#pragma once
// Scored rows of a ranking by meaning, and their order: best first, equal
// scores in the order the database gives the candidate rows (nodes by rowid).
// A NaN score (possible only from non-finite stored or query values) goes
// after every number, so the sort always has a total order to work with.
#include <cstdint>
#include <vector>

namespace zelt::ai {

struct ScoredRow {
  double score = 0;
  std::int64_t rowid = 0;  // of the node, to read its columns once ranked
};

// Whether score `a` ranks strictly before score `b`.
bool ranks_before(double a, double b);

// Sorts best first, ties by rowid, and keeps at most `limit`.
void rank_best_first(std::vector<ScoredRow>& rows, std::uint64_t limit);

}  // namespace zelt::ai
