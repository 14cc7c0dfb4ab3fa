/*
 * Loads the workbook stream of a compound file into memory, parses its globals once, and then
 * reads sheets from that same stream when asked. Names and sheet entries keep the same order, so
 * one index serves both. The count of formula steps lives as long as the workbook and is shared by
 * its sheet reads.
 */
#include "documents/workbook/xls/xls_workbook.h"

#include "documents/units/kept_count.h"
#include "documents/workbook/workbook_error.h"
#include "documents/workbook/xls/ole2_file.h"
#include "documents/workbook/xls/xls_globals.h"
#include "documents/workbook/xls/xls_sheet.h"

namespace zelt::documents {

namespace {

std::string workbook_stream(const std::filesystem::path& file) {
  if (auto stream = read_ole2_stream(file, "Workbook")) return std::move(*stream);
  // Excel 5.0 and 95 kept their records in a stream named "Book".
  if (read_ole2_stream(file, "Book"))
    throw WorkbookError("the workbook is in the Excel 5.0/95 format (BIFF5), which is not read");
  throw WorkbookError("the compound file holds no Workbook stream");
}

class XlsWorkbook : public Workbook {
 public:
  explicit XlsWorkbook(const std::filesystem::path& file)
      : stream_(workbook_stream(file)), globals_(read_xls_globals(stream_)) {
    for (const auto& sheet : globals_.sheets) names_.push_back(sheet.name);
  }

  const std::vector<std::string>& sheet_names() const override { return names_; }

  // An index past the last sheet makes at() throw std::out_of_range.
  SheetCells read_sheet(std::size_t index, std::uint64_t kept_rows) override {
    return read_xls_sheet(stream_, globals_, globals_.sheets.at(index), kept_rows, kept_cells(kept_rows),
                          formula_steps_);
  }

 private:
  // Must stay declared before globals_: members are built in declaration order, and
  // read_xls_globals parses this string.
  std::string stream_;
  XlsGlobals globals_;
  std::vector<std::string> names_;
  KeptCount formula_steps_{kMostFormulaSteps, "steps"};
};

}  // namespace

std::unique_ptr<Workbook> open_xls_workbook(const std::filesystem::path& file) {
  return std::make_unique<XlsWorkbook>(file);
}

}  // namespace zelt::documents
