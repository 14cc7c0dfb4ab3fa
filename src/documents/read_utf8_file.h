#pragma once
// A text file read whole, as the text extraction and the document units take
// it: well-formed UTF-8 or refused.
#include <filesystem>
#include <string>
#include <string_view>

#include "documents/extracted_text.h"

namespace zelt::documents {

// Throws AppError Other "Failed to read file as UTF-8: {}" when the file
// cannot be read or is not UTF-8.
std::string read_utf8_text(const std::filesystem::path& file);

// The file's text unchanged, `pages` 1, `format` the extension as given.
ExtractedText read_utf8_file(const std::filesystem::path& file, std::string_view ext);

}  // namespace zelt::documents
