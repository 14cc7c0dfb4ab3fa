#pragma once
// SHA-256 digests of byte strings.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);
// Lower-case hexadecimal of the first `bytes_kept` bytes of the digest (all 32 by default).
std::string sha256_hex(std::string_view bytes, std::size_t bytes_kept = 32);

}  // namespace zelt
