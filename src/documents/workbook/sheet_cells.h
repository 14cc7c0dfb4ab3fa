#pragma once
// The used cells of one sheet as its reader found them: the used range in
// full (first to last used row and column, not from A1) and the cells of its
// first rows only. A value repeated over a million rows counts toward the
// range as one run, so a long sheet costs what its first rows cost, and the
// cells kept are counted against a cap, so a sheet of millions of cells in
// one row (or of one cell written over and over) cannot fill the memory.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "documents/units/kept_count.h"
#include "documents/workbook/cell_value.h"

namespace zelt::documents {

// One value over `count` columns from `column`.
struct CellRun {
  std::uint64_t column = 0;
  std::uint64_t count = 1;
  CellValue value;
};

struct SheetRange {
  std::uint64_t first_row = 0;
  std::uint64_t last_row = 0;
  std::uint64_t first_column = 0;
  std::uint64_t last_column = 0;
  std::uint64_t rows() const { return last_row - first_row + 1; }
  std::uint64_t columns() const { return last_column - first_column + 1; }
};

// The count of the cells the sheets of one workbook keep, all together.
std::shared_ptr<KeptCount> kept_cell_count(std::uint64_t kept_rows);

class SheetCells {
 public:
  // Cells are kept for the first `kept_rows` rows of the range; each run
  // kept adds one to `kept_cells` (a count of its own when none is given).
  explicit SheetCells(std::uint64_t kept_rows, std::shared_ptr<KeptCount> kept_cells = nullptr);

  // One cell; an empty value is no used cell. Throws WorkbookError for a
  // used cell beyond XFD1048576 and once the kept cells pass their cap.
  void add(std::uint64_t row, std::uint64_t column, CellValue value);
  // The same cells in `row_count` rows from `row` (a repeated row); the runs
  // of one row come in column order.
  void add_rows(std::uint64_t row, std::uint64_t row_count, std::vector<CellRun> cells);
  // Throws the WorkbookError add_rows() throws for a run of `row_count`
  // rows and `column_count` columns that does not fit inside the sheet.
  static void check_within_sheet(std::uint64_t row, std::uint64_t row_count, std::uint64_t column,
                                 std::uint64_t column_count);

  const std::optional<SheetRange>& range() const { return range_; }
  // The kept runs of one row, in the order they were added; a later run over
  // a column wins. Empty for a row without cells or beyond the kept rows.
  const std::vector<CellRun>& row_cells(std::uint64_t row) const;
  // The bytes of text in the kept cells.
  std::uint64_t kept_text_bytes() const { return kept_text_; }

 private:
  struct RowRun {
    std::uint64_t count = 1;
    std::vector<CellRun> cells;
    std::uint64_t text_bytes = 0;
  };
  void widen(std::uint64_t row, std::uint64_t row_count, std::uint64_t column, std::uint64_t column_count);

  std::uint64_t kept_rows_;
  std::shared_ptr<KeptCount> kept_cells_;
  std::optional<SheetRange> range_;
  std::map<std::uint64_t, RowRun> rows_;  // by first row
  std::uint64_t kept_text_ = 0;
};

}  // namespace zelt::documents
