#pragma once
// The spreadsheet reader the sheet units stand on: open a workbook, list its
// sheet names in workbook order, read a sheet's used range with each cell's
// value. One reader per file kind (the older Excel format, Office Open XML,
// OpenDocument) behind this one interface.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/workbook/sheet_cells.h"

namespace zelt::documents {

class Workbook {
 public:
  virtual ~Workbook() = default;
  virtual const std::vector<std::string>& sheet_names() const = 0;
  // The used range of sheet `index` and the cells of its first `kept_rows`
  // rows. Throws WorkbookError naming what could not be read, and once the
  // sheets read so far keep more cells than a workbook may.
  virtual SheetCells read_sheet(std::size_t index, std::uint64_t kept_rows) = 0;

 protected:
  // The count the kept cells of all the workbook's sheets add to.
  const std::shared_ptr<KeptCount>& kept_cells(std::uint64_t kept_rows) {
    if (!kept_cells_) kept_cells_ = kept_cell_count(kept_rows);
    return kept_cells_;
  }

 private:
  std::shared_ptr<KeptCount> kept_cells_;
};

enum class WorkbookKind { Xls, Xlsx, Xlsb, Ods };

// The kind an extension names as written ("xls" and "xla", "xlsx", "xlsm"
// and "xlam", "xlsb", "ods"); none for any other, an upper-case one too.
std::optional<WorkbookKind> workbook_kind(std::string_view extension);

// Opens the kind the file's extension names, or else tries the kinds in that
// order. Throws WorkbookError with the reader's text, or "Cannot detect file
// format" when no kind opens the file.
std::unique_ptr<Workbook> open_workbook(const std::filesystem::path& file);

}  // namespace zelt::documents
