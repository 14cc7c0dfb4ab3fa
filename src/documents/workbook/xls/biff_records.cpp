/*
 * Walks a workbook stream as a chain of four-byte headers, each followed by its data. Records are
 * views into the stream, not copies, so its bytes must outlive them.
 */
#include "documents/workbook/xls/biff_records.h"

#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "documents/workbook/workbook_error.h"

namespace zelt::documents {

// Going through unsigned char keeps a byte of 0x80 or more from sign-extending over the other one;
// the bytes 34 12 give 0x1234.
std::uint16_t read_u16(std::string_view data, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) |
                                    (static_cast<unsigned char>(data[at + 1]) << 8));
}

std::uint32_t read_u32(std::string_view data, std::size_t at) {
  return static_cast<std::uint32_t>(read_u16(data, at)) | (static_cast<std::uint32_t>(read_u16(data, at + 2)) << 16);
}

double read_f64(std::string_view data, std::size_t at) {
  const std::uint64_t bits =
      static_cast<std::uint64_t>(read_u32(data, at)) | (static_cast<std::uint64_t>(read_u32(data, at + 4)) << 32);
  return std::bit_cast<double>(bits);
}

std::optional<BiffRecord> BiffReader::next() {
  if (position_ >= stream_.size()) return std::nullopt;
  if (stream_.size() - position_ < 4)
    throw WorkbookError(fmt::format("truncated record header at offset {}", position_));
  const std::uint16_t type = read_u16(stream_, position_);
  const std::uint16_t length = read_u16(stream_, position_ + 2);
  if (stream_.size() - position_ - 4 < length)
    throw WorkbookError(fmt::format("truncated record {:#06x} at offset {}", type, position_));
  BiffRecord record{type, position_, stream_.substr(position_ + 4, length)};
  position_ += 4 + std::size_t{length};
  return record;
}

std::vector<std::string_view> BiffReader::continuations() {
  std::vector<std::string_view> pieces;
  // A reader can be built with a position past the end; the min turns that into zero bytes left,
  // where a plain subtraction would wrap to a huge count.
  while (stream_.size() - std::min(position_, stream_.size()) >= 4 && read_u16(stream_, position_) == biff::kContinue)
    pieces.push_back(next()->data);
  return pieces;
}

}  // namespace zelt::documents
