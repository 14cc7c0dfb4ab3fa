#pragma once
#include <string>
#include <string_view>

namespace zelt {

// A random (version 4) UUID, lower-case and hyphenated.
std::string new_uuid();

// Whether the text has the form of a UUID: 36 characters, "-" at the 0-based
// positions 8, 13, 18 and 23, a hexadecimal digit of either case elsewhere.
bool is_uuid_text(std::string_view text);

}  // namespace zelt
