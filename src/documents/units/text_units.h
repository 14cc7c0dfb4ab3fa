#pragma once
// A plain text file as units: whole when it is small, else in parts of about
// 20,000 bytes cut at line ends, so that a long log or export can be handed to
// the assistant piece by piece.
#include <filesystem>
#include <string_view>

#include "documents/units/doc_units.h"

namespace zelt::documents {

// A file of at most this many bytes is one "Document" unit, exactly as read.
inline constexpr std::size_t kWholeTextLimit = 20'000;
// A part is closed once its text without the last line end reaches this many bytes.
inline constexpr std::size_t kTextPartBytes = 19'999;

// The units of an already read, well-formed UTF-8 text.
DocUnits text_units(std::string_view text);

// Throws AppError Other "Failed to read file as UTF-8: {}" when the file cannot
// be read or is not UTF-8.
DocUnits read_text_units(const std::filesystem::path& file);

}  // namespace zelt::documents
