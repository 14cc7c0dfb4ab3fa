#pragma once
// OpenDocument spreadsheets (.ods) on the zip and XML layer: every table of
// content.xml is a sheet.
#include <filesystem>
#include <memory>

#include "documents/workbook/workbook.h"

namespace zelt::documents {

// Throws WorkbookError when the file is no such spreadsheet.
std::unique_ptr<Workbook> open_ods_workbook(const std::filesystem::path& file);

}  // namespace zelt::documents
