#pragma once
// UTF-16 as PDF texts carry it (PDFium's answers, ToUnicode targets).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::documents {

void append_utf8(std::string& out, char32_t c);

// The code units as UTF-8; none when a surrogate stands alone.
std::optional<std::string> utf16_to_utf8(std::u16string_view units);

// Big-endian bytes as code units (an odd last byte is dropped).
std::u16string utf16be_units(std::string_view bytes);

}  // namespace zelt::documents
