#pragma once
// Older Excel workbooks (.xls, .xla): the BIFF8 records of the "Workbook"
// stream inside the OLE2 compound file. Earlier BIFF versions are refused.
#include <filesystem>
#include <memory>

#include "documents/workbook/workbook.h"

namespace zelt::documents {

// Throws WorkbookError when the file is no BIFF8 workbook.
std::unique_ptr<Workbook> open_xls_workbook(const std::filesystem::path& file);

}  // namespace zelt::documents
