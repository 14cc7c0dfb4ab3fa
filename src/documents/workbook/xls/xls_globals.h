#pragma once
// The workbook globals of a BIFF8 stream: the sheets with their names and
// the offsets of their records, and the shared string table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/workbook/shared_string_table.h"

namespace zelt::documents {

struct XlsSheetEntry {
  std::string name;
  std::uint32_t offset = 0;  // of the sheet's BOF record in the stream
};

struct XlsGlobals {
  std::vector<XlsSheetEntry> sheets;
  SharedStringTable shared_strings;
  // Set when the table holds fewer strings than it announces: what was read
  // stays usable, and a cell naming a missing one says so.
  std::optional<std::string> shared_strings_cut;
};

// Throws WorkbookError for a stream that is not BIFF8 or whose globals
// cannot be read, for an encrypted workbook, and for one of more sheets or
// shared strings than a workbook may have.
XlsGlobals read_xls_globals(std::string_view stream);

}  // namespace zelt::documents
