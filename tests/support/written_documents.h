#pragma once
// The documents of tests/fixtures/documents, written by LibreOffice, pandoc,
// openpyxl, Ghostscript and a camera-style EXIF tool (its README says how).
#include <filesystem>
#include <string_view>

namespace zelt::testing {

std::filesystem::path written_document(std::string_view name);

// A copy of it under `folder` (a data directory's documents, say).
std::filesystem::path copy_written_document(std::string_view name, const std::filesystem::path& folder);

}  // namespace zelt::testing
