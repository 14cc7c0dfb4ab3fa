#pragma once
// What a workspace file's name says about its content: the lower-cased
// extension, the MIME type the binary read answers, and the text kinds the
// line search reads.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::workspace {

// The text after the last "." of the final name, fully lower-cased; none when
// the name has no ".", when its only "." is its first character, or when the
// extension is not valid UTF-8.
std::optional<std::string> lower_extension(const std::filesystem::path& path);

// "text/plain" for md, "image/jpeg" for jpg, …; "application/octet-stream"
// for any other extension or none.
std::string_view mime_type_for(const std::filesystem::path& path);

// Whether the line search reads files of this (lower-cased) extension.
bool is_searchable_text_extension(std::string_view extension);

}  // namespace zelt::workspace
