/*
 * Takes the lowered extension from a file's name and looks it up in a fixed list.
 */
#include "documents/native_open.h"

#include <algorithm>

#include "core/utf8_text.h"

namespace zelt::documents {

std::string open_extension(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const auto dot = name.rfind('.');
  // "a.PDF" gives "pdf" and ".bashrc" gives nothing.
  if (dot == std::string::npos || dot == 0) return {};
  std::string extension = name.substr(dot + 1);
  if (!is_valid_utf8(extension)) return {};
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

// The comparison is exact, so the extension must come lowered and without its dot.
bool is_openable_extension(std::string_view extension) {
  return std::find(kOpenableExtensions.begin(), kOpenableExtensions.end(), extension) != kOpenableExtensions.end();
}

}  // namespace zelt::documents
