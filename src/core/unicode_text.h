#pragma once
// Unicode facts through ICU, for everything that must agree with the Unicode
// tables rather than with ASCII: normal forms, general categories, White_Space,
// Alphabetic and full case mapping. Texts are UTF-8 or sequences of code points.
#include <string>
#include <string_view>

namespace zelt::unicode {

// The UTF-8 text as code points; an ill-formed byte becomes U+FFFD.
std::u32string code_points(std::string_view utf8);
// The code points as UTF-8 (a surrogate or out-of-range value becomes U+FFFD).
std::string to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t c);

bool is_white_space(char32_t c);        // the White_Space property
bool is_alphabetic(char32_t c);         // the Alphabetic property
bool is_punctuation(char32_t c);        // general category P*
bool is_assigned_other(char32_t c);     // general category Cc, Cf, Cs or Co: C* but unassigned (Cn)
bool is_nonspacing_mark(char32_t c);    // general category Mn
bool is_numeric(char32_t c);            // general categories Nd, Nl, No
bool is_control_or_format(char32_t c);  // general category Cc or Cf: shown as nothing, or not at all
bool is_line_separator(char32_t c);     // general category Zl or Zp
bool is_mark(char32_t c);               // general category M*
bool is_symbol(char32_t c);             // general category S*, or the Extended_Pictographic property (emoji)

enum class NormalForm { Nfc, Nfd, Nfkc, Nfkd };
std::u32string normalize(std::u32string_view text, NormalForm form);

// The full lower-case mapping of one character on its own (no context: a lone
// capital sigma becomes σ), which may be several characters (U+0130 gives i + U+0307).
std::u32string lower_code_point(char32_t c);
// The whole text lower-cased with the root locale's full mapping, final sigma
// included; ill-formed bytes become U+FFFD.
std::string lower_full(std::string_view utf8);

}  // namespace zelt::unicode
