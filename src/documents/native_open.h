#pragma once
// Which files the desktop's own applications may open at the page's request:
// documents and pictures, told by the extension of their name.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelt::documents {

inline constexpr std::array<std::string_view, 23> kOpenableExtensions = {
    "pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "csv", "md", "markdown", "txt", "rtf",
    "html", "htm", "json", "png", "jpg", "jpeg", "gif", "webp", "svg", "bmp", "tiff"};

// The text after the last "." of the final component, ASCII letters lowered;
// empty when there is none (no ".", or only a leading one) or it is not UTF-8.
std::string open_extension(const std::filesystem::path& file);
bool is_openable_extension(std::string_view extension);

}  // namespace zelt::documents
