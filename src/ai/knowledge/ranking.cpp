#include "ai/knowledge/ranking.h"

#include <algorithm>
#include <cmath>

namespace zelt::ai {

bool ranks_before(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a > b;
}

void rank_best_first(std::vector<ScoredRow>& rows, std::uint64_t limit) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ScoredRow& a, const ScoredRow& b) { return ranks_before(a.score, b.score); });
  if (limit < rows.size()) rows.resize(static_cast<std::size_t>(limit));
}

}  // namespace zelt::ai
