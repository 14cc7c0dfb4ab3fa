#pragma once
// Where the tall page is cut, in CSS pixels: at the lowest block bottom within
// reach of each page's end, else a hard cut at the page's usable height.
#include <cstddef>
#include <vector>

namespace zelt::pdf_export {

// Positions computed after the start at most; the last slice then runs to the end.
inline constexpr std::size_t kMostCuts = 4000;
// A cut at a block bottom advances at least this far, and may lie this far below the usable line.
inline constexpr double kLeastAdvance = 2.0;
inline constexpr double kSlack = 0.5;

// `height` is the document's height CH, `usable` the usable page height U,
// both in CSS pixels. Starts with 0; ends with `height` unless the last cut
// lies within one pixel of it.
std::vector<double> cut_positions(double height, double usable, const std::vector<double>& bottoms);

}  // namespace zelt::pdf_export
