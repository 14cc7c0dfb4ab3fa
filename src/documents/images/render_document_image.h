#pragma once
// One picture of a stored document for the page, by the reference its unit
// gave: the file itself (turned upright by its EXIF orientation), a PDF page
// drawn by PDFium, or a picture inside the document's zip archive. Pictures
// wider than the target are scaled down to it (never up) and sent as PNG, or
// as JPEG when the source is a JPEG or the PNG would pass 600,000 bytes.
// Writes nothing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "documents/images/doc_image.h"
#include "documents/pdf/pdfium_access.h"

namespace zelt::documents {

// `file` is the canonical path of an existing file. Throws AppError: the
// reference's refusals (image_ref.h), Io reading the file or an entry, Other
// "Failed to open archive: {}", "Missing media {}: {}", "Unsupported image
// format (EMF/WMF and vector media are skipped)", "Image decode failed: {}",
// the page renderer's failures, "PNG encode failed: {}" and "JPEG encode
// failed: {}".
DocImage render_document_image(PdfiumAccess& pdfium, const std::optional<std::filesystem::path>& resource_dir,
                               const std::filesystem::path& file, const std::string& image_ref,
                               std::uint32_t max_width);

}  // namespace zelt::documents
