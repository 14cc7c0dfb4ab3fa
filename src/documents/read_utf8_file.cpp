/*
 * Reads a file whole and then checks its bytes, with one shared message opening for both kinds of
 * failure.
 */
#include "documents/read_utf8_file.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/files.h"
#include "core/utf8_text.h"

namespace zelt::documents {

std::string read_utf8_text(const std::filesystem::path& file) {
  std::string text;
  try {
    text = read_file_or_throw(file);
  } catch (const AppError& e) {
    throw AppError::other(fmt::format("Failed to read file as UTF-8: {}", e.message()));
  }
  // Checked over the whole text at once, so a single malformed sequence anywhere refuses the file.
  if (!is_valid_utf8(text))
    throw AppError::other("Failed to read file as UTF-8: stream did not contain valid UTF-8");
  return text;
}

ExtractedText read_utf8_file(const std::filesystem::path& file, std::string_view ext) {
  return ExtractedText{read_utf8_text(file), 1, std::string(ext), {}};
}

}  // namespace zelt::documents
