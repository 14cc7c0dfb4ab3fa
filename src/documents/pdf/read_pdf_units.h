#pragma once
// The PDF branch of the document reader: PDFium under its gate, or the object
// model's text when the library cannot be bound.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "documents/pdf/pdfium_access.h"
#include "documents/units/doc_units.h"

namespace zelt::documents {

inline constexpr std::string_view kReadersLogTarget = "zelt_desktop_lib::commands::readers";

// Throws AppError Other "pdfium gate poisoned" (no fallback then), "Failed to
// load PDF: {}" and "Page {} unavailable: {}".
DocUnits read_pdf_units(PdfiumAccess& pdfium, const std::optional<std::filesystem::path>& resource_dir,
                        const std::filesystem::path& file, std::optional<std::uint32_t> unit_start,
                        std::optional<std::uint32_t> unit_end);

}  // namespace zelt::documents
