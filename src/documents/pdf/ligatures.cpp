/*
 * Replaces the three-byte UTF-8 form of seven Latin ligatures by their letters in one pass,
 * copying other bytes unchanged.
 */
#include "documents/pdf/ligatures.h"

#include <array>
#include <string_view>

namespace zelt::documents {

namespace {

// U+FB00 to U+FB06 in UTF-8 are EF AC 80 to EF AC 86.
constexpr std::array<std::string_view, 7> kLigatureLetters = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};

bool is_ligature_at(const std::string& text, std::size_t at) {
  return at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xEF &&
         static_cast<unsigned char>(text[at + 1]) == 0xAC && static_cast<unsigned char>(text[at + 2]) >= 0x80 &&
         static_cast<unsigned char>(text[at + 2]) <= 0x86;
}

}  // namespace

std::string ligatures_as_letters(std::string text) {
  if (text.find("\xEF\xAC") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (is_ligature_at(text, at)) {
      // The third byte picks the letters: EF AC 83 gives index 3, "ffi". No entry is longer than
      // the three bytes it replaces, so the reserved size suffices.
      out += kLigatureLetters[static_cast<unsigned char>(text[at + 2]) - 0x80];
      at += 3;
    } else {
      out += text[at++];
    }
  }
  return out;
}

}  // namespace zelt::documents
