#pragma once
// SHA-256 of bytes given in one piece or in several.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  // The digest; the object is spent afterwards.
  std::array<std::uint8_t, 32> finish();

 private:
  void* ctx_;
};

std::array<std::uint8_t, 32> sha256(std::string_view bytes);
// The digest of a file read in pieces of 1 MiB; none when it cannot be opened
// (a link is not followed) or read.
std::optional<std::array<std::uint8_t, 32>> sha256_of_file(const std::filesystem::path& file);
// Lowercase hexadecimal of the bytes.
std::string hex_lower(const std::uint8_t* bytes, std::size_t size);

}  // namespace zelt
