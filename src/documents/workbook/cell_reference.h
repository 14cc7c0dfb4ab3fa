#pragma once
// Where a cell sits, zero-based, and its A1 name. Sheets end at XFD1048576
// (the largest Office sheet): a used cell beyond it is refused rather than
// widening every row written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::documents {

inline constexpr std::uint64_t kSheetRows = 1'048'576;
inline constexpr std::uint64_t kSheetColumns = 16'384;
inline constexpr std::string_view kLastCellName = "XFD1048576";

struct CellPosition {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
};

inline bool within_sheet(std::uint64_t row, std::uint64_t column) { return row < kSheetRows && column < kSheetColumns; }

// "B3" is row 2, column 1. Letters then digits, the row at least 1; none for
// anything else. A reference beyond the sheet is still read (its numbers
// saturate), so that the caller can refuse it by name.
std::optional<CellPosition> parse_cell_reference(std::string_view reference);

// Column 0 is "A", 26 is "AA".
std::string column_name(std::uint64_t column);
// Row 0, column 0 is "A1".
std::string cell_name(std::uint64_t row, std::uint64_t column);

}  // namespace zelt::documents
