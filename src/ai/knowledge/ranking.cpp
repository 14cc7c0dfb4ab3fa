#include "ai/knowledge/ranking.h"

#include <algorithm>
#include <cmath>

namespace zelt::ai {

namespace {

bool ranks_first(const ScoredRow& a, const ScoredRow& b) {
  if (ranks_before(a.score, b.score)) return true;
  if (ranks_before(b.score, a.score)) return false;
  return a.rowid < b.rowid;
}

}  // namespace

bool ranks_before(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a > b;
}

void rank_best_first(std::vector<ScoredRow>& rows, std::uint64_t limit) {
  // The order is total, so keeping the best few gives what a full sort would.
  if (limit < rows.size()) {
    const auto cut = rows.begin() + static_cast<std::ptrdiff_t>(limit);
    std::partial_sort(rows.begin(), cut, rows.end(), ranks_first);
    rows.erase(cut, rows.end());
  } else {
    std::sort(rows.begin(), rows.end(), ranks_first);
  }
}

}  // namespace zelt::ai
