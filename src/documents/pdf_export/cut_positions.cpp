/*
 * Walks down the page greedily: with height 1000, usable 400 and bottoms 380, 395 and 790, the
 * cuts are 0, 395, 790 and 1000.
 */
#include "documents/pdf_export/cut_positions.h"

#include <optional>

namespace zelt::pdf_export {

std::vector<double> cut_positions(double height, double usable, const std::vector<double>& bottoms) {
  std::vector<double> cuts{0.0};
  const double limit = height - kSlack;
  double y = 0;
  // The count bound ends the loop even if y stops advancing.
  while (y < limit && y + usable < limit && cuts.size() < kMostCuts + 1) {
    std::optional<double> best;
    for (double b : bottoms)
      if (y + kLeastAdvance < b && b <= y + usable + kSlack && (!best || b > *best)) best = b;
    y = best ? *best : y + usable;
    cuts.push_back(y);
  }
  if (cuts.back() < height - 1) cuts.push_back(height);
  return cuts;
}

}  // namespace zelt::pdf_export
