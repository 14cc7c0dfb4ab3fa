#pragma once
// UTF-8 text helpers for texts that come from files, processes and the database.
#include <string>
#include <string_view>

namespace zelt {

// The text without leading and trailing Unicode white space (the White_Space
// property: ASCII blanks and line ends, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view trim_white_space(std::string_view text);
// The text without trailing Unicode white space.
std::string_view trim_end_white_space(std::string_view text);
// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);
// The bytes as UTF-8 text, every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// How far the bytes are well-formed UTF-8, for text that arrives in pieces.
struct Utf8Scan {
  // The length of the well-formed start.
  std::size_t valid = 0;
  // Right after it: the length of an ill-formed sequence (its maximal part
  // that one U+FFFD stands for, 1 to 3 bytes); 0 when there is none.
  std::size_t invalid = 0;
  // Right after it: the bytes end inside a sequence that more bytes could complete.
  bool incomplete = false;
};
Utf8Scan scan_utf8(std::string_view bytes);
// The first `count` code points of the text (an ill-formed byte counts as one).
std::string_view first_code_points(std::string_view text, std::size_t count);
// The pieces between runs of white space (as trim_white_space), joined by single blanks.
std::string collapse_white_space(std::string_view text);
// The text with only A to Z lower-cased (names, hosts and keys compared without case).
std::string ascii_lower(std::string_view text);
// Every code point lower-cased by the Unicode simple case mapping; ill-formed
// bytes are kept as they are.
std::string unicode_lower(std::string_view text);
// The code point appended to `out` as UTF-8 (the caller passes a valid scalar value).
void append_code_point(std::string& out, char32_t c);

}  // namespace zelt
