#pragma once
// One page of a stored PDF drawn by PDFium for the page as PNG, always PNG
// whatever its size. Needs PDFium: there is no other renderer.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "documents/images/doc_image.h"
#include "documents/pdf/pdfium_access.h"

namespace zelt::documents {

// `page` counts from 1; 0 also stands for the first page. The gate is held
// from binding to the end of the encoding. Throws AppError Other "pdfium gate
// poisoned", "pdfium unavailable: …", "Failed to load PDF: {}", "Page {}
// unavailable: {}" (naming `page` as given), "Render failed: {}" and "PNG
// encode failed: {}".
PageRender render_pdf_page(PdfiumAccess& pdfium, const std::optional<std::filesystem::path>& resource_dir,
                           const std::filesystem::path& file, std::uint32_t page, std::uint32_t width);

}  // namespace zelt::documents
