/*
 * Gathers a sheet's used cells as runs keyed by their first row. Every used run widens the range,
 * but only runs starting within the first kept rows of that range are stored and counted against
 * the shared cap. Since cells may come in any row order, a higher row can move that window up and
 * push stored rows out.
 */
#include "documents/workbook/sheet_cells.h"

#include <algorithm>

#include <fmt/format.h>

#include "documents/workbook/cell_reference.h"
#include "documents/workbook/workbook_error.h"

namespace zelt::documents {

namespace {

// row_cells() returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<CellRun> kNoCells;

}  // namespace

std::shared_ptr<KeptCount> kept_cell_count(std::uint64_t kept_rows) {
  return std::make_shared<KeptCount>(kMostKeptCells, fmt::format("cells in the first {} rows of its sheets", kept_rows));
}

SheetCells::SheetCells(std::uint64_t kept_rows, std::shared_ptr<KeptCount> kept_cells)
    : kept_rows_(kept_rows), kept_cells_(kept_cells ? std::move(kept_cells) : kept_cell_count(kept_rows)) {}

void SheetCells::check_within_sheet(std::uint64_t row, std::uint64_t row_count, std::uint64_t column,
                                    std::uint64_t column_count) {
  // The first test guards the subtraction in the second from wrapping; adding row and row_count
  // instead could overflow.
  const bool rows_fit = row < kSheetRows && row_count <= kSheetRows - row;
  const bool columns_fit = column < kSheetColumns && column_count <= kSheetColumns - column;
  if (rows_fit && columns_fit) return;
  // Named by the first cell of the run that lies outside the sheet.
  const std::uint64_t r = rows_fit ? row : std::max(row, kSheetRows);
  const std::uint64_t c = columns_fit ? column : std::max(column, kSheetColumns);
  throw WorkbookError(fmt::format("cell {} lies beyond {}", cell_name(r, c), kLastCellName));
}

void SheetCells::widen(std::uint64_t row, std::uint64_t row_count, std::uint64_t column, std::uint64_t column_count) {
  // Checked first, so that a refused run leaves the range as it was. The counts are at least 1, as
  // add_rows() drops zeros, so the last row cannot fall before the first: row 2 with 3 rows ends
  // at 4.
  check_within_sheet(row, row_count, column, column_count);
  const std::uint64_t last_row = row + row_count - 1;
  const std::uint64_t last_column = column + column_count - 1;
  if (!range_) {
    range_ = SheetRange{row, last_row, column, last_column};
    return;
  }
  range_->first_row = std::min(range_->first_row, row);
  range_->last_row = std::max(range_->last_row, last_row);
  range_->first_column = std::min(range_->first_column, column);
  range_->last_column = std::max(range_->last_column, last_column);
}

void SheetCells::add(std::uint64_t row, std::uint64_t column, CellValue value) {
  if (is_empty(value)) return;
  std::vector<CellRun> cells;
  cells.push_back(CellRun{column, 1, std::move(value)});
  add_rows(row, 1, std::move(cells));
}

void SheetCells::add_rows(std::uint64_t row, std::uint64_t row_count, std::vector<CellRun> cells) {
  std::erase_if(cells, [](const CellRun& run) { return run.count == 0 || is_empty(run.value); });
  if (cells.empty() || row_count == 0) return;
  // Done for rows past the window too, so that the range stays complete though their cells are not
  // kept.
  for (const auto& run : cells) widen(row, row_count, run.column, run.count);

  // The window follows the first used row: with 500 kept rows and a first row of 10 it ends before
  // row 510, and a used cell in row 3 pulls that back to 503. The min keeps a huge kept_rows_ from
  // overflowing the sum.
  const std::uint64_t window_end = range_->first_row + std::min(kept_rows_, kSheetRows);
  if (row >= window_end) return;
  auto& kept = rows_[row];
  kept.count = std::max(kept.count, row_count);
  for (auto& run : cells) {
    if (!kept_cells_->add()) throw WorkbookError(fmt::format("the workbook holds {}", kept_cells_->over_text()));
    const std::uint64_t bytes = cell_text_bytes(run.value);
    kept.text_bytes += bytes;
    kept_text_ += bytes;
    kept.cells.push_back(std::move(run));
  }
  // A used cell above the rows seen so far moves the window up; rows that
  // fell out of it are let go.
  for (auto it = rows_.lower_bound(window_end); it != rows_.end(); it = rows_.erase(it))
    kept_text_ -= it->second.text_bytes;
}

const std::vector<CellRun>& SheetCells::row_cells(std::uint64_t row) const {
  // Steps back from the first run that starts after the row to the last one starting at or before
  // it. A run at row 5 with count 3 answers for rows 5 to 7; row 8 is 3 past its start and gets
  // nothing.
  auto it = rows_.upper_bound(row);
  if (it == rows_.begin()) return kNoCells;
  --it;
  if (row - it->first >= it->second.count) return kNoCells;
  return it->second.cells;
}

}  // namespace zelt::documents
