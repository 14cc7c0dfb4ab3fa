#pragma once
// One worksheet part of an Office Open XML workbook read as a stream: the
// cells of its sheetData with their values, resolved against the shared
// strings. A cell that cannot be resolved fails the sheet; nothing is guessed.
#include <cstdint>
#include <memory>
#include <string_view>

#include "documents/workbook/shared_string_table.h"
#include "documents/workbook/sheet_cells.h"
#include "documents/zip/document_zip.h"

namespace zelt::documents {

// Throws WorkbookError naming the part, the cell and what was wrong. The
// kept cells add to `kept_cells`.
SheetCells read_worksheet_cells(DocumentZip& zip, std::string_view part, const SharedStringTable& shared_strings,
                                std::uint64_t kept_rows, std::shared_ptr<KeptCount> kept_cells);

}  // namespace zelt::documents
