#pragma once
// The strings of a BIFF8 workbook: characters stored one byte each (the
// high byte left out) or as UTF-16, possibly spread over CONTINUE records,
// where each continued run of characters starts with its own flags byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::documents {

// A record's data followed by its CONTINUE records' data, read in order.
// Every read past the last byte throws WorkbookError naming `what`.
class ContinuedBytes {
 public:
  ContinuedBytes(std::vector<std::string_view> pieces, std::string what);

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  void skip(std::uint64_t count);
  bool at_end() const;

  // XLUnicodeString: a 16-bit count, flags, characters.
  std::string unicode_string();
  // ShortXLUnicodeString: an 8-bit count, flags, characters.
  std::string short_unicode_string();
  // XLUnicodeRichExtendedString, the shared strings: the characters, with
  // the formatting runs and phonetic data after them skipped.
  std::string rich_extended_string();

 private:
  std::string characters(std::uint64_t count, bool wide);
  [[noreturn]] void truncated() const;
  std::size_t available() const;
  void next_piece_if_done();

  std::vector<std::string_view> pieces_;
  std::size_t piece_ = 0;
  std::size_t at_ = 0;
  std::string what_;
};

}  // namespace zelt::documents
