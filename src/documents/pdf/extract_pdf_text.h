#pragma once
// A PDF's plain text through the object model, page after page under
// "--- Page {} ---" headings, for the text extraction without MinerU.
#include <filesystem>

#include "documents/extracted_text.h"

namespace zelt::documents {

inline constexpr const char* kNoPdfText = "(No extractable text found in PDF \u2014 may be image-based)";

// `pages` is the page count, `format` "pdf". Throws AppError Other "Failed to load PDF: {}".
ExtractedText extract_pdf_text(const std::filesystem::path& file);

}  // namespace zelt::documents
