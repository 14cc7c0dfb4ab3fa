#pragma once
// A slide deck's plain text: the text of each slide part as the slide units
// read it (a line per paragraph and per table row, then its charts' words)
// under "--- Slide {} ---" headings, the parts taken in the byte order of
// their names (so slide10 comes before slide2), for the text extraction
// without MinerU.
#include <filesystem>

#include "documents/extracted_text.h"

namespace zelt::documents {

inline constexpr const char* kNoPptxText = "(No extractable text found in PPTX)";

// `pages` is the number of slide parts, `format` "pptx". Throws AppError Io
// "IO error: {}" when the file cannot be opened, and Other "Failed to open PPTX
// as zip: {}", "Failed to read {}: {}" and "Failed to read slide XML: {}".
ExtractedText extract_pptx_text(const std::filesystem::path& file);

}  // namespace zelt::documents
