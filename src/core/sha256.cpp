#include "core/sha256.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace zelt {

std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
  std::array<std::uint8_t, 32> out{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, EVP_sha256(), nullptr) != 1 || size != out.size())
    throw std::runtime_error("SHA-256 is not available");
  return out;
}

std::string sha256_hex(std::string_view bytes, std::size_t bytes_kept) {
  static constexpr char kHex[] = "0123456789abcdef";
  auto digest = sha256(bytes);
  std::string out;
  for (std::size_t i = 0; i < std::min(bytes_kept, digest.size()); ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

}  // namespace zelt
