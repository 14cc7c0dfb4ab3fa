#pragma once
// The shared string table of an Office Open XML workbook, which text cells
// name by index.
#include <string_view>

#include "documents/workbook/shared_string_table.h"
#include "documents/zip/document_zip.h"

namespace zelt::documents {

// The strings of `part` in order; none when the workbook has no such part.
// Throws WorkbookError when the part cannot be read, is no well-formed XML
// or holds more strings than a table keeps.
SharedStringTable read_shared_strings(DocumentZip& zip, std::string_view part);

}  // namespace zelt::documents
