#pragma once
// Turns the pieces of an answer body into text as they arrive. A piece can
// end inside a multi-byte character: its first bytes are held back until the
// next piece completes it, so no character is ever split between two chunks.
#include <string>
#include <string_view>

namespace zelt::ai {

class Utf8Assembly {
 public:
  // The text of this piece with what was held back before it: every
  // ill-formed sequence as U+FFFD, an unfinished character at the end held
  // back. Empty when the piece yields no text.
  std::string take(std::string_view piece);
  // What is still held back once the body has ended or broken off (an
  // unfinished character becomes one U+FFFD); empty when nothing is.
  std::string flush();

 private:
  std::string carry_;
};

}  // namespace zelt::ai
