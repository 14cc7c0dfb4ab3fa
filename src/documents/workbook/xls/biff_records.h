#pragma once
// The records of a BIFF8 workbook stream (type, length, data), read in
// place over the whole stream, with the little-endian fields inside them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zelt::documents {

namespace biff {
inline constexpr std::uint16_t kFormula = 0x0006;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kFilePass = 0x002F;
inline constexpr std::uint16_t kContinue = 0x003C;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kSst = 0x00FC;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kBof = 0x0809;
// BOF's version and substream kinds.
inline constexpr std::uint16_t kBiff8 = 0x0600;
inline constexpr std::uint16_t kGlobals = 0x0005;
}  // namespace biff

struct BiffRecord {
  std::uint16_t type = 0;
  std::size_t offset = 0;  // of the record's header in the stream
  std::string_view data;
};

class BiffReader {
 public:
  BiffReader(std::string_view stream, std::size_t position) : stream_(stream), position_(position) {}

  // The next record; none at the stream's end. Throws WorkbookError for a
  // record whose header or data runs past the end.
  std::optional<BiffRecord> next();
  // The data of the CONTINUE records that follow, taken.
  std::vector<std::string_view> continuations();

 private:
  std::string_view stream_;
  std::size_t position_;
};

// Fields of a record's data; the caller checked the length.
std::uint16_t read_u16(std::string_view data, std::size_t at);
std::uint32_t read_u32(std::string_view data, std::size_t at);
double read_f64(std::string_view data, std::size_t at);

}  // namespace zelt::documents
