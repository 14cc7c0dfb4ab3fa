/*
 * Finds a zip archive's central directory through the end record at the tail of the file, then
 * walks it header by header to collect the stored names. find_directory yields the count, size and
 * offset, taken from the ZIP64 record when the plain one points there; read_zip_entry_names starts
 * at that offset and compares its own tally with the stated count. Both fetch bytes with read_at
 * and decode numbers with little_endian.
 */
#include "sync/tree/zip_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "core/error.h"

namespace zelt::sync {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kEntryFixedSize = 46;
constexpr std::size_t kMaxComment = 0xFFFF;

AppError unreadable() { return AppError::io("The bundle is not a readable zip archive."); }

// Puts the lowest byte first: 50 4B 05 06 becomes 0x06054b50. The cast to unsigned char keeps a
// byte of 0x80 or more from being sign-extended over the higher bits.
std::uint64_t little_endian(std::string_view bytes, std::size_t at, std::size_t width) {
  if (at + width > bytes.size()) throw unreadable();
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

// pread leaves the descriptor's own position where the caller had it. A short read resumes at
// `done`; end of file before `size` bytes counts as an unreadable archive.
std::string read_at(int fd, std::uint64_t offset, std::uint64_t size) {
  std::string out(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw AppError::io_errno(errno);
    }
    if (n == 0) throw unreadable();
    done += static_cast<std::size_t>(n);
  }
  return out;
}

struct Directory {
  std::uint64_t entries = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
  bool zip64 = false;
};

// The end record is the last one whose comment reaches exactly to the end.
Directory find_directory(int fd, std::uint64_t file_size) {
  if (file_size < kEndSize) throw unreadable();
  // The comment length has 16 bits, so the end record starts within the last 22 + 65,535 = 65,557
  // bytes. A shorter file is read whole.
  const std::uint64_t tail_size = std::min<std::uint64_t>(file_size, kEndSize + kMaxComment);
  const std::uint64_t tail_start = file_size - tail_size;
  const std::string tail = read_at(fd, tail_start, tail_size);
  for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
    if (little_endian(tail, at, 4) != kEndSignature) continue;
    // The signature can also occur inside a comment, so the length must fit too: in a 100-byte
    // file with a 10-byte comment the record sits at 68, and 68 + 22 + 10 = 100.
    if (at + kEndSize + little_endian(tail, at + 20, 2) != tail.size()) continue;
    Directory d{little_endian(tail, at + 10, 2), little_endian(tail, at + 12, 4), little_endian(tail, at + 16, 4)};
    // A field with all bits set says that the real value is in the ZIP64 record, reached through
    // the locator directly before the end record.
    const bool zip64 = d.entries == 0xFFFF || d.size == 0xFFFFFFFF || d.offset == 0xFFFFFFFF;
    if (zip64) {
      const std::uint64_t end_at = tail_start + at;
      if (end_at < kLocatorSize) throw unreadable();
      const std::string locator = read_at(fd, end_at - kLocatorSize, kLocatorSize);
      if (little_endian(locator, 0, 4) != kZip64LocatorSignature) throw unreadable();
      const std::uint64_t record_at = little_endian(locator, 8, 8);
      if (record_at > file_size || file_size - record_at < kZip64EndSize) throw unreadable();
      const std::string record = read_at(fd, record_at, kZip64EndSize);
      if (little_endian(record, 0, 4) != kZip64EndSignature) throw unreadable();
      d = Directory{little_endian(record, 32, 8), little_endian(record, 40, 8), little_endian(record, 48, 8), true};
    }
    // Compared by subtraction, since offset + size could wrap around; the caller relies on this
    // when it adds the two.
    if (d.offset > file_size || d.size > file_size - d.offset) throw unreadable();
    return d;
  }
  throw unreadable();
}

}  // namespace

std::vector<std::string> read_zip_entry_names(int fd, std::uint64_t max_entries) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw AppError::io_errno(errno);
  const auto file_size = static_cast<std::uint64_t>(st.st_size);
  const Directory d = find_directory(fd, file_size);
  const auto too_many = [&] {
    return AppError::io(fmt::format("The bundle was not imported: it holds more than {} entries.", max_entries));
  };
  if (d.entries > max_entries) throw too_many();

  std::vector<std::string> names;
  std::uint64_t at = d.offset;
  const std::uint64_t end = d.offset + d.size;
  while (end - at >= kEntryFixedSize) {
    const std::string fixed = read_at(fd, at, kEntryFixedSize);
    if (little_endian(fixed, 0, 4) != kEntrySignature) break;
    // The stated count may be lower than the number of headers present, so the limit is tested
    // again before each name.
    if (names.size() >= max_entries) throw too_many();
    const auto name_size = little_endian(fixed, 28, 2);
    const auto extra_size = little_endian(fixed, 30, 2);
    const auto comment_size = little_endian(fixed, 32, 2);
    if (end - at - kEntryFixedSize < name_size) throw unreadable();
    names.push_back(read_at(fd, at + kEntryFixedSize, name_size));
    at += kEntryFixedSize + name_size + extra_size + comment_size;
  }
  // Writers without ZIP64 records keep only the low 16 bits of a larger count.
  const bool counted = d.zip64 ? names.size() == d.entries : (names.size() & 0xFFFF) == d.entries;
  // For example, 70,000 names without ZIP64 match a stated count of 4,464.
  if (!counted) throw unreadable();
  return names;
}

}  // namespace zelt::sync
