#pragma once
// A sheet's used range written as the text of its unit: tab-separated rows,
// at most 500 of them and then a line that says how many more there are.
#include <cstddef>
#include <cstdint>
#include <string>

#include "documents/workbook/sheet_cells.h"

namespace zelt::documents {

inline constexpr std::uint64_t kSheetRowsWritten = 500;
// What all sheets of one workbook may write together, as much as any other
// document keeps: the text of a few cells repeated over a whole range, or
// the tabs of a range of empty cells, must not fill the memory (the answer
// is copied a few times on its way out).
inline constexpr std::size_t kWorkbookTextCap = std::size_t{64} << 20;

// Rows joined with "\n" without a final one, cells of the range's width with
// "\t" (empty cells leave empty fields); empty for a sheet without cells.
// `budget` is what the workbook may still write; the text is taken from it.
// Throws WorkbookError once the text would pass it.
std::string sheet_text(const SheetCells& cells, std::size_t& budget);

}  // namespace zelt::documents
