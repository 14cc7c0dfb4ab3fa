#pragma once
// A stored document read into units, the reader chosen by the file name's
// extension from a closed list. Touches no database and writes nothing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "documents/pdf/pdfium_access.h"
#include "documents/units/doc_units.h"

namespace zelt::documents {

// The text after the name's last dot, lower-cased; empty without one (a name
// whose only dot is its first character has none) or when it is not UTF-8.
std::string unit_extension(const std::filesystem::path& file);

// `file` is the canonical path of an existing file; only the PDF reader uses
// the resource folder (to find PDFium) and the unit range. Throws AppError
// Other "Unsupported format: .{}" and the readers' own failures unchanged.
DocUnits read_document_units(PdfiumAccess& pdfium, const std::optional<std::filesystem::path>& resource_dir,
                             const std::filesystem::path& file, std::optional<std::uint32_t> unit_start,
                             std::optional<std::uint32_t> unit_end);

}  // namespace zelt::documents
