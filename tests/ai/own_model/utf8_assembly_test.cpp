// Answer bodies arrive in network pieces that may end inside a character: the
// text each piece yields, and what is left when the body ends.
#include "ai/own_model/utf8_assembly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utf8_text.h"

namespace zelt::ai {
namespace {

// Feeds byte pieces to an assembler that gives out whole characters, holds back an unfinished one
// at the end of a piece, and turns invalid bytes into U+FFFD. The scan tested after it makes the
// distinction this rests on: bytes that can never become valid against bytes that may still be
// completed.
const std::string kFffd = "\xEF\xBF\xBD";
const std::string kEuro = "\xE2\x82\xAC";  // three bytes

TEST(Utf8AssemblyTest, EachPieceYieldsItsWholeCharactersAndTheEndFlushesTheRest) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    // One entry per piece (empty: no chunk), then the flush.
    std::vector<std::string> chunks;
  };
  const Case cases[] = {
      {"a character split between pieces arrives whole in the second",
       {"price " + kEuro.substr(0, 2), kEuro.substr(2) + " due"},
       {"price ", kEuro + " due", ""}},
      {"a lone invalid byte is U+FFFD in its own piece's chunk", {"a\xFF" "b", "c"}, {"a" + kFffd + "b", "c", ""}},
      {"a piece of only two bytes of a character yields nothing",
       {kEuro.substr(0, 2), kEuro.substr(2)},
       {"", kEuro, ""}},
      {"a body ending with a lead byte leaves one U+FFFD", {"done\xE2"}, {"done", kFffd}},
      {"a body ending two bytes into a character leaves one U+FFFD", {"x", kEuro.substr(0, 2)}, {"x", "", kFffd}},
      {"E0 80 is invalid one byte at a time", {"\xE0\x80" "z"}, {kFffd + kFffd + "z", ""}},
      {"F0 90 80 41 is one invalid sequence of three bytes, then A", {"\xF0\x90\x80" "A"}, {kFffd + "A", ""}},
      {"F0 90 80 held back, then an A makes it invalid", {"\xF0\x90\x80", "A"}, {"", kFffd + "A", ""}},
      {"a continuation byte alone is invalid", {"\x80"}, {kFffd, ""}},
      {"an invalid lead byte at the end is not held back", {"ok\xC0"}, {"ok" + kFffd, ""}},
  };
  for (const auto& c : cases) {
    // A new assembly for each case, since held-back bytes carry over from one take to the next.
    Utf8Assembly assembly;
    std::vector<std::string> chunks;
    for (const auto& piece : c.pieces) chunks.push_back(assembly.take(piece));
    // The flush always adds an entry, so the expected list is one longer than the pieces, with an
    // empty string when nothing was held back.
    chunks.push_back(assembly.flush());
    EXPECT_EQ(chunks, c.chunks) << c.name;
  }
}

TEST(Utf8AssemblyTest, TheScanTellsTheValidStartAnInvalidSequenceAndAnOpenEnd) {
  struct Case {
    std::string bytes;
    // Counts the bytes before the first problem; invalid is the length of the bad sequence there.
    // In ab E0 80 two bytes are valid and one is invalid, because E0 cannot be followed by 80.
    std::size_t valid;
    std::size_t invalid;
    // True only when the bytes end inside a sequence that could still become a character: F0 90 80
    // is open, but with 41 after it the same three bytes are invalid.
    bool incomplete;
  };
  const Case cases[] = {
      {"plain", 5, 0, false},
      {"ab\xE0\x80", 2, 1, false},
      {"\xF0\x90\x80\x41", 0, 3, false},
      {"\xF0\x90\x80", 0, 0, true},
      {"x\xE2\x82", 1, 0, true},
      {"\xED\xA0\x80", 0, 1, false},  // a surrogate
      {"\xF4\x90\x80\x80", 0, 1, false},  // past U+10FFFF
      {"\xFF", 0, 1, false},
  };
  for (const auto& c : cases) {
    const Utf8Scan scan = scan_utf8(c.bytes);
    EXPECT_EQ(scan.valid, c.valid) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(scan.invalid, c.invalid) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(scan.incomplete, c.incomplete) << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace zelt::ai
