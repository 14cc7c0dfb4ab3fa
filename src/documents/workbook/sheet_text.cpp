/*
 * Writes a sheet's used range as lines of tab-separated fields, row by row, looking up each row's
 * runs and spreading them over the range's width. Every piece, separators and the closing note
 * included, is charged to the caller's budget before it is appended.
 */
#include "documents/workbook/sheet_text.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "documents/workbook/workbook_error.h"

namespace zelt::documents {

namespace {

class BudgetedText {
 public:
  explicit BudgetedText(std::size_t& budget) : budget_(budget) {}
  void append(std::string_view piece) {
    // Compared before subtracting, as the unsigned budget would wrap. It is the caller's own
    // variable, so what is spent here is gone for the next sheet too.
    if (piece.size() > budget_)
      throw WorkbookError(fmt::format("the workbook's text passes {} MiB", kWorkbookTextCap >> 20));
    budget_ -= piece.size();
    text_.append(piece);
  }
  std::string take() { return std::move(text_); }

 private:
  std::size_t& budget_;
  std::string text_;
};

}  // namespace

std::string sheet_text(const SheetCells& cells, std::size_t& budget) {
  const auto& range = cells.range();
  if (!range) return {};
  const std::uint64_t written = std::min(range->rows(), kSheetRowsWritten);
  const std::size_t width = static_cast<std::size_t>(range->columns());
  BudgetedText text(budget);
  // Each field points at its run's text, so a value repeated over many
  // columns is shown once and only copied into the text itself.
  std::vector<std::string> shown;
  std::vector<std::size_t> field_run(width);
  constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);
  for (std::uint64_t r = 0; r < written; ++r) {
    const auto& runs = cells.row_cells(range->first_row + r);
    shown.clear();
    std::fill(field_run.begin(), field_run.end(), kNoRun);
    for (const auto& run : runs) {
      shown.push_back(cell_display_text(run.value));
      // Cannot go below zero, because the range covers every kept run. With a first column of 2, a
      // run of 3 at column 4 fills fields 2 to 4, replacing what an earlier run put there.
      const auto first = static_cast<std::size_t>(run.column - range->first_column);
      std::fill_n(field_run.begin() + static_cast<std::ptrdiff_t>(first), static_cast<std::ptrdiff_t>(run.count),
                  shown.size() - 1);
    }
    if (r > 0) text.append("\n");
    for (std::size_t c = 0; c < width; ++c) {
      if (c > 0) text.append("\t");
      if (field_run[c] != kNoRun) text.append(shown[field_run[c]]);
    }
  }
  // A range of 620 rows writes 500 and reports 120 more.
  if (range->rows() > written)
    text.append(fmt::format("\n(truncated: {} more rows; full data available on demand)", range->rows() - written));
  return text.take();
}

}  // namespace zelt::documents
