/*
 * Reads numbers and strings from a list of byte pieces as if they were one run. The cursor, a
 * piece index and an offset inside that piece, is shared by all reads, so fields have to be taken
 * in the order they are stored. Numbers and skips cross from one piece to the next unnoticed,
 * while characters watch for the boundary because a flags byte stands there.
 */
#include "documents/workbook/xls/biff_strings.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/utf8_text.h"
#include "documents/workbook/workbook_error.h"

namespace zelt::documents {

namespace {

constexpr std::uint8_t kHighByte = 0x01;
constexpr std::uint8_t kExtended = 0x04;
constexpr std::uint8_t kRich = 0x08;
constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

ContinuedBytes::ContinuedBytes(std::vector<std::string_view> pieces, std::string what)
    : pieces_(std::move(pieces)), what_(std::move(what)) {}

void ContinuedBytes::truncated() const { throw WorkbookError(fmt::format("truncated {}", what_)); }

std::size_t ContinuedBytes::available() const { return piece_ < pieces_.size() ? pieces_[piece_].size() - at_ : 0; }

void ContinuedBytes::next_piece_if_done() {
  // A loop, since a piece may be empty. The cursor rests at a finished piece's end until the next
  // read, which is how characters() can tell that it has reached a boundary.
  while (piece_ < pieces_.size() && at_ == pieces_[piece_].size()) {
    ++piece_;
    at_ = 0;
  }
}

bool ContinuedBytes::at_end() const {
  for (std::size_t p = piece_; p < pieces_.size(); ++p)
    if (pieces_[p].size() > (p == piece_ ? at_ : 0)) return false;
  return true;
}

std::uint8_t ContinuedBytes::u8() {
  next_piece_if_done();
  if (available() == 0) truncated();
  return static_cast<std::uint8_t>(pieces_[piece_][at_++]);
}

std::uint16_t ContinuedBytes::u16() {
  // Read in a statement of its own: the operands of | have no fixed order, and each u8() moves the
  // cursor.
  const std::uint16_t low = u8();
  return static_cast<std::uint16_t>(low | (u8() << 8));
}

std::uint32_t ContinuedBytes::u32() {
  const std::uint32_t low = u16();
  return low | (static_cast<std::uint32_t>(u16()) << 16);
}

void ContinuedBytes::skip(std::uint64_t count) {
  while (count > 0) {
    next_piece_if_done();
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(count, available()));
    if (take == 0) truncated();
    at_ += take;
    count -= take;
  }
}

std::string ContinuedBytes::characters(std::uint64_t count, bool wide) {
  std::string out;
  // Kept outside the loop over pieces, so a surrogate pair split by a CONTINUE boundary still
  // joins into one code point.
  char16_t pending_high = 0;  // a lead surrogate waiting for its trail
  const auto put = [&](char16_t unit) {
    if (pending_high) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        append_code_point(out, 0x10000 + ((char32_t{pending_high} - 0xD800) << 10) + (unit - 0xDC00));
        pending_high = 0;
        return;
      }
      append_code_point(out, kReplacement);
      pending_high = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
      pending_high = unit;
    else if (unit >= 0xDC00 && unit <= 0xDFFF)
      append_code_point(out, kReplacement);
    else
      append_code_point(out, unit);
  };
  while (count > 0) {
    if (available() == 0) {
      // Characters carried on into a CONTINUE record start with their own
      // flags, also when the record ended right after the string's header.
      next_piece_if_done();
      if (available() == 0) truncated();
      // The width can change in the middle of a string; count is in characters, not bytes, so it
      // stays right across the change.
      wide = (u8() & kHighByte) != 0;
    }
    const std::size_t width = wide ? 2 : 1;
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(count, available() / width));
    // Also reached when a 16-bit character has a single byte left in its piece: 1 / 2 is 0, and
    // the halves are not joined across the boundary.
    if (take == 0) truncated();
    const std::string_view bytes = pieces_[piece_].substr(at_, take * width);
    for (std::size_t i = 0; i < take; ++i)
      put(wide ? static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8))
               : static_cast<char16_t>(static_cast<unsigned char>(bytes[i])));
    at_ += take * width;
    count -= take;
  }
  if (pending_high) append_code_point(out, kReplacement);
  return out;
}

std::string ContinuedBytes::unicode_string() {
  const std::uint16_t count = u16();
  const std::uint8_t flags = u8();
  return characters(count, (flags & kHighByte) != 0);
}

std::string ContinuedBytes::short_unicode_string() {
  const std::uint8_t count = u8();
  const std::uint8_t flags = u8();
  return characters(count, (flags & kHighByte) != 0);
}

std::string ContinuedBytes::rich_extended_string() {
  const std::uint16_t count = u16();
  const std::uint8_t flags = u8();
  // Both sizes stand before the characters, but what they measure comes after them. Skipping it
  // leaves the cursor at the next string: 2 runs and 10 phonetic bytes skip 18.
  const std::uint16_t runs = (flags & kRich) ? u16() : 0;
  const std::uint32_t phonetic = (flags & kExtended) ? u32() : 0;
  std::string text = characters(count, (flags & kHighByte) != 0);
  skip(std::uint64_t{runs} * 4);
  skip(phonetic);
  return text;
}

}  // namespace zelt::documents
