#pragma once
// The shared string table of an Office Open XML workbook, which text cells
// name by index.
#include <string>
#include <string_view>
#include <vector>

#include "documents/zip/document_zip.h"

namespace zelt::documents {

// The strings of `part` in order; none when the workbook has no such part.
// Throws WorkbookError when the part cannot be read or is no well-formed XML.
std::vector<std::string> read_shared_strings(DocumentZip& zip, std::string_view part);

}  // namespace zelt::documents
