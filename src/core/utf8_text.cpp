/*
 * Decodes, checks, trims and rewrites UTF-8 text that may be ill-formed. The functions that work
 * by code point walk the bytes with an index, ask sequence_length what starts there and move on by
 * its answer; each settles for itself what 0 means, such as stopping, keeping the byte or writing
 * U+FFFD. Returned views point into the caller's bytes, which must outlive them.
 */
#include "core/utf8_text.h"

#include <cstdint>
#include <cstring>
#include <locale.h>
#include <wctype.h>

namespace zelt {

namespace {

// Decodes the sequence starting at `i`. Gives its length when it is well-formed;
// otherwise 0, with `bad` set to the length of its maximal ill-formed part (the
// bytes that one U+FFFD stands for, as Unicode recommends).
std::size_t sequence_length(std::string_view s, std::size_t i, char32_t* code = nullptr, std::size_t* bad = nullptr) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (bad) *bad = 1;
  if (b0 < 0x80) {
    if (code) *code = b0;
    return 1;
  }
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  char32_t cp;
  // C0 and C1 could only begin overlong forms, so two-byte leads start at C2; those two fall to
  // the last branch, with stray continuation bytes and F5 upwards.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    // E0 A0 80 is U+0800, the first code point that needs three bytes, and ED 9F BF is U+D7FF, the
    // last before the surrogates.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    // In the same way F0 90 begins at U+10000 and F4 8F ends at U+10FFFF.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < len; ++k) {
    // `bad` then covers every byte that was left, which is how scan_utf8 tells a cut-off sequence
    // from a wrong one.
    if (i + k >= s.size()) return 0;
    unsigned char b = byte(i + k);
    if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return 0;
    // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
    if (bad) *bad = k + 1;
  }
  if (code) *code = cp;
  return len;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}


// The C library's Unicode case tables, whatever locale the process runs in;
// null when this system has no UTF-8 locale (ASCII letters are then lowered alone).
locale_t unicode_ctype() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

}  // namespace

void append_code_point(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 becomes C3 A9: its top bits, 3, join C0 and its low six bits, 0x29, join 80.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string_view first_code_points(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < count && i < text.size(); ++k) {
    std::size_t n = sequence_length(text, i);
    // An ill-formed byte moves on by one, so the loop ends and no well-formed sequence is cut.
    i += n == 0 ? 1 : n;
  }
  return text.substr(0, i);
}

std::string collapse_white_space(std::string_view text) {
  std::string out;
  bool gap = false;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    std::size_t n = sequence_length(text, i, &c);
    if (n != 0 && is_white_space(c)) {
      gap = true;
      i += n;
      continue;
    }
    // The blank waits for the next text, so white space at either end leaves none: " a  b " gives
    // "a b".
    if (gap && !out.empty()) out += ' ';
    gap = false;
    std::size_t len = n == 0 ? 1 : n;
    out.append(text.substr(i, len));
    i += len;
  }
  return out;
}

std::string unicode_lower(std::string_view text) {
  locale_t loc = unicode_ctype();
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    std::size_t n = sequence_length(text, i, &c);
    if (n == 0) {
      out += text[i];
      ++i;
      continue;
    }
    char32_t lower = c;
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') lower = c + 32;
    } else if (loc) {
      lower = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc));
    }
    append_code_point(out, lower);
    i += n;
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t c = 0;
    std::size_t n = sequence_length(text, begin, &c);
    if (n == 0 || !is_white_space(c)) break;
    begin += n;
  }
  return trim_end_white_space(text.substr(begin));
}

std::string_view trim_end_white_space(std::string_view text) {
  // From the end: step back to the start of the last sequence each time.
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    char32_t c = 0;
    std::size_t n = sequence_length(text, start, &c);
    // The sequence must fill the bytes up to `end` exactly: for 20 80 the decoder gives 1, not 2,
    // so the stray 80 stops the trim.
    if (n != end - start || !is_white_space(c)) break;
    end = start;
  }
  return text.substr(0, end);
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    // Runs of ASCII, eight bytes at a time.
    std::uint64_t word;
    if (i + sizeof word <= bytes.size()) {
      // Copied because the bytes may not be aligned for a 64-bit read; the mask tests the top bit
      // of all eight, in whatever byte order.
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += sizeof word;
        continue;
      }
    }
    std::size_t n = sequence_length(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

Utf8Scan scan_utf8(std::string_view bytes) {
  Utf8Scan scan;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t bad = 1;
    std::size_t n = sequence_length(bytes, i, nullptr, &bad);
    if (n == 0) {
      // E2 82 at the end has `bad` 2 and is incomplete, while E0 80 there has `bad` 1, falls short
      // of the end and is invalid.
      const auto lead = static_cast<unsigned char>(bytes[i]);
      // Only running out of bytes after a lead byte and good continuations
      // leaves a sequence open; anything else is ill-formed already.
      if (lead >= 0xC2 && lead <= 0xF4 && i + bad == bytes.size()) scan.incomplete = true;
      else scan.invalid = bad;
      scan.valid = i;
      return scan;
    }
    i += n;
  }
  scan.valid = bytes.size();
  return scan;
}

std::string utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t bad = 1;
    std::size_t n = sequence_length(bytes, i, nullptr, &bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // E2 82 41 yields one U+FFFD for the first two bytes, and 41 is read again as a letter.
      i += bad;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace zelt
