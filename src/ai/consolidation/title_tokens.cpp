/*
 * Collects code points of the lower-cased title into a piece that each separator flushes into the
 * set. Length counts bytes, so "of" goes while a two-letter word of four UTF-8 bytes stays.
 */
#include "ai/consolidation/title_tokens.h"

#include "core/unicode_text.h"

namespace zelt::ai {

namespace {

constexpr std::size_t kShortestToken = 3;

}  // namespace

std::set<std::string> title_tokens(std::string_view title) {
  std::set<std::string> tokens;
  std::string piece;
  const auto cut = [&] {
    if (piece.size() >= kShortestToken) tokens.insert(piece);
    piece.clear();
  };
  for (char32_t c : unicode::code_points(unicode::lower_full(title))) {
    if (unicode::is_alphabetic(c) || unicode::is_numeric(c))
      unicode::append_utf8(piece, c);
    else
      cut();
  }
  cut();
  return tokens;
}

}  // namespace zelt::ai
