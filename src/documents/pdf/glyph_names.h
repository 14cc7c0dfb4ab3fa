#pragma once
// Glyph names as fonts list them in an encoding's /Differences, to characters.
#include <optional>
#include <string_view>

namespace zelt::documents {

// None for a name outside the standard glyph names and the "uniXXXX" forms.
std::optional<char32_t> glyph_code_point(std::string_view name);

}  // namespace zelt::documents
