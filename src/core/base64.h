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

// The same strict decoding, saying what is wrong when it fails: `problem`
// names the first fault and its byte offset ("Invalid symbol 10, offset 4.").
struct Base64Decoding {
  std::optional<std::string> bytes;
  std::string problem;
};
Base64Decoding base64_decode_checked(std::string_view text);

}  // namespace zelt
