#pragma once
// Standard Base64 (RFC 4648: + and /, = padding, no line breaks).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

std::string base64_encode(const void* data, std::size_t size);
inline std::string base64_encode(std::string_view bytes) { return base64_encode(bytes.data(), bytes.size()); }
// Strict: canonical padding and nothing but the alphabet; none when the text is not such Base64.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace zelt
