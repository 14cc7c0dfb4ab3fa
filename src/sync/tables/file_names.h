#pragma once
// What may serve as one file name in a sync tree or the data directory, and how
// any text becomes one.
#include <string>
#include <string_view>

namespace zelt::sync {

// Keeps ASCII letters, digits, "-", "." and "_"; every other character (one code
// point, not one byte) becomes one "_"; an ill-formed UTF-8 sequence counts as
// the U+FFFD that replaces it.
std::string sanitize_file_name(std::string_view text);
// Not empty, not "." or "..", and without "/" or "\".
bool is_plain_file_name(std::string_view name);
// Not a reserved device name (con, prn, aux, nul, com0-9, lpt0-9 before the first
// "."), and not ending in "." or a blank.
bool is_portable_file_name(std::string_view name);
// Plain, unchanged by sanitizing, and portable.
bool is_safe_file_name(std::string_view name);
// A "/"-separated relative path whose every name is non-empty, neither "." nor
// "..", and holds neither "\" nor ":".
bool is_safe_relative_path(std::string_view path);

}  // namespace zelt::sync
