/*
 * Encodes bytes three at a time into four symbols, and decodes strictly in two passes. The first
 * pass checks every symbol and the place of any padding; the second turns groups of four back into
 * bytes and can therefore look symbols up without checking them again. The plain decoder is the
 * checked one with its problem text dropped.
 */
#include "core/base64.h"

#include <fmt/format.h>

namespace zelt {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for anything outside the alphabet, "=" included, so callers must handle padding
// themselves.
int value_of(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string base64_encode(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 symbols.
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < size; i += 3) {
    // "Man" packs to 0x4D616E, whose four six-bit pieces 19, 22, 5 and 46 become "TWFu".
    unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i + 1 == size) {
    unsigned v = p[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == size) {
    unsigned v = (p[i] << 16) | (p[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) { return base64_decode_checked(text).bytes; }

Base64Decoding base64_decode_checked(std::string_view text) {
  const auto fail = [](std::string problem) { return Base64Decoding{std::nullopt, std::move(problem)}; };
  // Padding may stand only in the last two places, and a second "=" only after a first.
  const std::size_t padding_from = text.size() >= 2 ? text.size() - 2 : 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (value_of(text[i]) >= 0) continue;
    const bool padding_place = c == '=' && text.size() % 4 == 0 && i >= padding_from &&
                               (i + 1 == text.size() || text[i + 1] == '=');
    if (!padding_place) return fail(fmt::format("Invalid symbol {}, offset {}.", c, i));
  }
  // Checked after the symbols, so a bad symbol is reported before a bad length: "TQ=" fails at its
  // "=", "TWF" fails here.
  if (text.size() % 4 != 0) return fail("Invalid input length.");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const int a = value_of(text[i]), b = value_of(text[i + 1]);
    if (text[i + 2] == '=') {
      // One byte needs only two bits of the second symbol; the other four must be zero, so each
      // byte has a single spelling. "TQ==" gives "M", while "TR==" fails with symbol 82, offset 1.
      if ((b & 15) != 0) return fail(fmt::format("Invalid last symbol {}, offset {}.", int(text[i + 1]), i + 1));
      out += char((a << 2) | (b >> 4));
      break;
    }
    const int c = value_of(text[i + 2]);
    if (text[i + 3] == '=') {
      // Likewise for two bytes, where the third symbol's low two bits are spare: "TWE=" passes,
      // "TWF=" does not.
      if ((c & 3) != 0) return fail(fmt::format("Invalid last symbol {}, offset {}.", int(text[i + 2]), i + 2));
      out += char((a << 2) | (b >> 4));
      out += char(((b & 15) << 4) | (c >> 2));
      break;
    }
    const int d = value_of(text[i + 3]);
    out += char((a << 2) | (b >> 4));
    out += char(((b & 15) << 4) | (c >> 2));
    out += char(((c & 3) << 6) | d);
  }
  return Base64Decoding{std::move(out), {}};
}

}  // namespace zelt
