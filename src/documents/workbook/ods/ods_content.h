#pragma once
// The tables of an OpenDocument spreadsheet's content.xml, read as a stream.
// Repeated rows and columns stay runs: a trailing run of a million empty
// cells costs nothing, and a value repeated over many rows counts toward the
// used range without being copied.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/workbook/sheet_cells.h"
#include "documents/zip/document_zip.h"

namespace zelt::documents {

struct OdsSheet {
  std::string name;
  SheetCells cells;
  // What made the sheet unreadable; the other sheets are still read.
  std::optional<std::string> failure;
};

// The sheets in document order, with their cells (the first `kept_rows` rows
// of each, adding to `kept_cells`) when `with_cells`, else with their names
// only. Throws WorkbookError when content.xml is missing, no well-formed
// XML, holds no spreadsheet or more sheets than a workbook may have.
std::vector<OdsSheet> read_ods_content(DocumentZip& zip, bool with_cells, std::uint64_t kept_rows,
                                       std::shared_ptr<KeptCount> kept_cells = nullptr);

}  // namespace zelt::documents
