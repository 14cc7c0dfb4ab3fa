/*
 * Merges two texts by appending the missing paragraphs of the second to the first. The first text
 * keeps its order and inner spacing and loses only trailing white space. Presence is tested as a
 * substring of the growing result, so repeats within the second text are dropped too.
 */
#include "sync/merge/paragraph_merge.h"

#include "core/utf8_text.h"

namespace zelt::sync {

namespace {

std::string_view trim_end(std::string_view text) {
  auto trimmed = trim_white_space(text);
  // An empty view need not point into `text`, so the pointer subtraction below must not see one.
  if (trimmed.empty()) return {};
  // Leading white space stays: for "  a b \n" the trimmed part starts at 2 and is 3 long, so the
  // first 5 characters are kept.
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

}  // namespace

std::string merge_paragraphs(std::string_view base, std::string_view other) {
  std::string result(trim_end(base));
  constexpr std::string_view separator = "\n\n";
  std::size_t start = 0;
  // With base "A\n\nB\n" and other "B\n\nC", B is found and skipped, C is appended, and the result
  // is "A\n\nB\n\nC".
  while (true) {
    auto end = other.find(separator, start);
    auto piece = trim_white_space(other.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // A paragraph already present, even inside a longer one, is not added again.
    if (!piece.empty() && result.find(piece) == std::string::npos) {
      if (!result.empty()) result += separator;
      result += piece;
    }
    if (end == std::string_view::npos) break;
    start = end + separator.size();
  }
  return result;
}

}  // namespace zelt::sync
