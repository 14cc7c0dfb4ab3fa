#pragma once
// Office Open XML workbooks (.xlsx, .xlsm, .xlam) on the zip and XML layer:
// xl/workbook.xml for the sheets in order, its relationships for their
// parts, the shared strings, and each worksheet read as a stream.
#include <filesystem>
#include <memory>

#include "documents/workbook/workbook.h"

namespace zelt::documents {

// Throws WorkbookError when the file is no such workbook.
std::unique_ptr<Workbook> open_xlsx_workbook(const std::filesystem::path& file);

}  // namespace zelt::documents
