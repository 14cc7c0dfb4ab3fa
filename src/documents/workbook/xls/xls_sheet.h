#pragma once
// The cells of one sheet of a BIFF8 workbook stream: texts, numbers, RK
// numbers, booleans and errors, and formulas with their cached result.
#include <cstdint>
#include <memory>
#include <string_view>

#include "documents/workbook/sheet_cells.h"
#include "documents/workbook/xls/xls_globals.h"

namespace zelt::documents {

// Throws WorkbookError naming the record or cell that cannot be read. The
// kept cells add to `kept_cells`, and the steps of working out its text
// formulas to `formula_steps`: both are the workbook's.
SheetCells read_xls_sheet(std::string_view stream, const XlsGlobals& globals, const XlsSheetEntry& sheet,
                          std::uint64_t kept_rows, std::shared_ptr<KeptCount> kept_cells, KeptCount& formula_steps);

}  // namespace zelt::documents
