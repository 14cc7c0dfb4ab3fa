/*
 * Classifies a file by its name alone, without opening it. `lower_extension` yields the form of
 * extension that both the MIME table and the list of searchable kinds are keyed by. The two tables
 * are independent, so "yaml" is searchable yet gets the fallback MIME type.
 */
#include "workspace/file_kinds.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/unicode_text.h"
#include "core/utf8_text.h"

namespace zelt::workspace {

namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";

// Keys are lower case because they are compared exactly with the lower-cased extension. Keep the
// count in step with the rows: surplus places would hold an empty key, which a name like "a."
// would match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kMimeTypes{{
    {"md", "text/plain"},
    {"txt", "text/plain"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"csv", "text/csv"},
    {"json", "application/json"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
}};

constexpr std::array<std::string_view, 25> kSearchableText{
    "md",  "markdown", "txt", "json", "yaml", "yml", "toml", "csv", "tsv", "log", "rst", "tex", "html",
    "htm", "css",      "js",  "ts",   "py",   "xml", "svg",  "ini", "cfg", "sh",  "ps1", "sql",
};

// The last component that names something: "a/b/" and "a/b/." end in "b".
std::string final_name(const std::filesystem::path& path) {
  std::string name;
  for (const auto& part : path)
    if (!part.empty() && part != ".") name = part.native();
  return name;
}

}  // namespace

std::optional<std::string> lower_extension(const std::filesystem::path& path) {
  const std::string name = final_name(path);
  const auto dot = name.rfind('.');
  // "Report.TAR.GZ" gives "gz" and ".env" gives none, but "a." gives an empty extension, not none.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  if (!is_valid_utf8(extension)) return std::nullopt;
  return unicode::lower_full(extension);
}

std::string_view mime_type_for(const std::filesystem::path& path) {
  const auto extension = lower_extension(path);
  if (!extension) return kOctetStream;
  for (const auto& [known, mime] : kMimeTypes)
    if (known == *extension) return mime;
  return kOctetStream;
}

bool is_searchable_text_extension(std::string_view extension) {
  // The match is exact, so "MD" is not found; pass the extension as `lower_extension` returns it.
  return std::find(kSearchableText.begin(), kSearchableText.end(), extension) != kSearchableText.end();
}

}  // namespace zelt::workspace
