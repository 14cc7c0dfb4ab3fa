#pragma once
// The SHA-256 and size of a file of any size, read in fixed pieces so that
// memory stays bounded.
#include <cstdint>
#include <filesystem>
#include <string>

namespace zelt::documents {

inline constexpr std::size_t kDigestPiece = 65536;

struct FileDigest {
  std::string sha256;  // 64 lowercase hexadecimal digits
  std::uint64_t size = 0;
};

// Throws AppError Io when the file cannot be opened or a read fails.
FileDigest digest_file(const std::filesystem::path& file);

}  // namespace zelt::documents
