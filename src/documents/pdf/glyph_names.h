#pragma once
// Glyph names as fonts list them in an encoding's /Differences, to characters.
#include <optional>
#include <string>
#include <string_view>

namespace zelt::documents {

// None for a name outside the standard glyph names and the "uniXXXX" forms.
std::optional<char32_t> glyph_code_point(std::string_view name);

// The letters a glyph name stands for, as UTF-8: a ligature by its letters
// ("fi", "f_f_i" and "uniFB03" alike), a name with a variant suffix
// ("one.oldstyle") as its base, the components of a name joined by "_" one
// after the other, and "uni" with several groups of four hex digits as those
// characters. None when any part is no standard name.
std::optional<std::string> glyph_text(std::string_view name);

}  // namespace zelt::documents
