#pragma once
// A workbook read into units, one per sheet in workbook order: each sheet's
// used range as tab-separated rows, at most 500 of them, and the workbook's
// pictures on the first sheet's unit.
#include <filesystem>

#include "documents/units/doc_units.h"

namespace zelt::documents {

// Throws AppError Other "Failed to open spreadsheet: {}" or "Sheet '{}'
// unreadable: {}"; either ends the whole read.
DocUnits read_sheet_units(const std::filesystem::path& file);

}  // namespace zelt::documents
