#pragma once
// Zip archives made in tests: ordinary ones through libarchive's writer, and
// ones written byte by byte where a writer would refuse or cannot go (a NUL in
// a name; entries compressed with bzip2, lzma, xz or zstd, whose streams
// libarchive's filters make; headers that lie about an entry's size; a
// gibibyte of zeros).
#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"

namespace zelt::sync::testing_zip {

enum class Kind { File, Folder, Symlink };

struct ZipEntry {
  std::string name;
  std::string bytes;  // a file's content, or a link's target
  Kind kind = Kind::File;
};

inline la_ssize_t append_to_string(struct archive*, void* out, const void* data, size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

// A zip archive of the entries as libarchive writes it (deflated files).
inline void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  struct archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_mtime(entry, 1'700'000'000, 0);
    if (e.kind == Kind::File) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_perm(entry, 0644);
      archive_entry_set_size(entry, static_cast<la_int64_t>(e.bytes.size()));
    } else if (e.kind == Kind::Folder) {
      archive_entry_set_filetype(entry, AE_IFDIR);
      archive_entry_set_perm(entry, 0755);
    } else {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_perm(entry, 0777);
      archive_entry_set_symlink(entry, e.bytes.c_str());
    }
    if (archive_write_header(a, entry) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
    if (e.kind == Kind::File && !e.bytes.empty()) archive_write_data(a, e.bytes.data(), e.bytes.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

// The bytes as one stream of a libarchive filter (ARCHIVE_FILTER_BZIP2, _XZ,
// _LZMA, _ZSTD), without block padding.
inline std::string compress_stream(int filter, std::string_view bytes) {
  std::string out;
  struct archive* a = archive_write_new();
  archive_write_add_filter(a, filter);
  archive_write_set_format_raw(a);
  archive_write_set_bytes_per_block(a, 0);
  if (archive_write_open(a, &out, nullptr, append_to_string, nullptr) != ARCHIVE_OK)
    throw std::runtime_error(archive_error_string(a));
  archive_entry* entry = archive_entry_new();
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_pathname(entry, "data");
  archive_write_header(a, entry);
  archive_write_data(a, bytes.data(), bytes.size());
  archive_entry_free(entry);
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

inline std::uint32_t crc32_of(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Zip method numbers.
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kBzip2 = 12;
constexpr std::uint16_t kLzma = 14;
constexpr std::uint16_t kZstd = 93;
constexpr std::uint16_t kXz = 95;

struct RawEntry {
  std::string name;  // stored as given, NUL bytes included
  std::string bytes;
  std::uint16_t method = kStored;
  std::uint32_t unix_mode = 0100644;
  // An entry given as its data as stored and what its headers state: one too
  // large to hold in memory, or one whose headers lie about its size.
  std::optional<std::string> stored;
  std::optional<std::uint32_t> stated_size;
  std::optional<std::uint32_t> stated_crc;
};

// `size` zero bytes as one raw Deflate stream, and their CRC-32: one
// mebibyte compressed from a fresh start and flushed whole, repeated (no copy
// refers back past its own start), then an empty final block. A gibibyte
// comes to about a megabyte, as a bundle made to fill memory would.
inline std::string deflated_zeros(std::uint64_t size, std::uint32_t& crc) {
  constexpr std::uint64_t kChunk = 1 << 20;
  if (size % kChunk != 0) throw std::runtime_error("whole mebibytes only");
  const std::string zeros(kChunk, '\0');
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("no deflate");
  std::string chunk(kChunk, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  z.avail_in = static_cast<uInt>(zeros.size());
  z.next_out = reinterpret_cast<Bytef*>(chunk.data());
  z.avail_out = static_cast<uInt>(chunk.size());
  const int rc = deflate(&z, Z_FULL_FLUSH);
  chunk.resize(chunk.size() - z.avail_out);
  deflateEnd(&z);
  if (rc != Z_OK || z.avail_in != 0) throw std::runtime_error("deflate failed");
  const auto chunk_crc = static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), kChunk));
  std::string out;
  crc = 0;
  for (std::uint64_t done = 0; done < size; done += kChunk) {
    out += chunk;
    crc = static_cast<std::uint32_t>(::crc32_combine(crc, chunk_crc, static_cast<z_off_t>(kChunk)));
  }
  return out + std::string("\x03\x00", 2);
}

// The entry's data as its method stores it.
inline std::string entry_data(const RawEntry& e, std::uint16_t& flags) {
  switch (e.method) {
    case kBzip2:
      return compress_stream(ARCHIVE_FILTER_BZIP2, e.bytes);
    case kXz:
      return compress_stream(ARCHIVE_FILTER_XZ, e.bytes);
    case kZstd:
      return compress_stream(ARCHIVE_FILTER_ZSTD, e.bytes);
    case kLzma: {
      // Zip's LZMA: a version, the size of the properties, the properties, then
      // the stream after the ".lzma" header's 5 property and 8 size bytes.
      auto alone = compress_stream(ARCHIVE_FILTER_LZMA, e.bytes);
      flags |= 0x0002;  // the stream ends with its end marker
      return std::string("\x09\x14\x05\x00", 4) + alone.substr(0, 5) + alone.substr(13);
    }
    default:
      return e.bytes;
  }
}

inline void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A zip archive written byte by byte, with the central directory that names
// each entry exactly as given.
inline void write_raw_zip(const std::filesystem::path& path, const std::vector<RawEntry>& entries) {
  std::string out;
  std::string directory;
  for (const auto& e : entries) {
    std::uint16_t flags = 0x0800;  // UTF-8 names
    const std::string data = e.stored ? *e.stored : entry_data(e, flags);
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = e.stated_crc ? *e.stated_crc : crc32_of(e.bytes);
    const std::uint32_t size = e.stated_size ? *e.stated_size : static_cast<std::uint32_t>(e.bytes.size());
    const std::uint16_t needed = e.method == kStored ? 10 : 63;
    put32(out, 0x04034b50);
    put16(out, needed);
    put16(out, flags);
    put16(out, e.method);
    put16(out, 0);     // time
    put16(out, 0x21);  // 1980-01-01
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(data.size()));
    put32(out, size);
    put16(out, static_cast<std::uint32_t>(e.name.size()));
    put16(out, 0);
    out += e.name;
    out += data;

    put32(directory, 0x02014b50);
    put16(directory, (3u << 8) | 63u);  // made on Unix
    put16(directory, needed);
    put16(directory, flags);
    put16(directory, e.method);
    put16(directory, 0);
    put16(directory, 0x21);
    put32(directory, crc);
    put32(directory, static_cast<std::uint32_t>(data.size()));
    put32(directory, size);
    put16(directory, static_cast<std::uint32_t>(e.name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, e.unix_mode << 16);
    put32(directory, offset);
    directory += e.name;
  }
  const std::uint32_t directory_at = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directory_at);
  put16(out, 0);
  write_file_atomic(path, out);
}

}  // namespace zelt::sync::testing_zip
