/*
 * Writes JSON values as text with its own writer, and also sorts and compares them. The dump
 * functions differ only in the indentation and the ASCII flag they hand to write_value, which
 * walks the value recursively and appends everything to one string; strings, floats, integers and
 * binary values each have an append helper. Sorting and strict comparison are separate recursions
 * that use none of the writer. Nothing is kept between calls.
 */
#include "core/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include "core/utf8_text.h"

namespace zelt {

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Multiplying kOnes by a byte value copies it into all eight bytes of a word; kHighBits picks the
// top bit of each byte.
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether any byte of the word is below `n` (n at most 128).
constexpr bool has_byte_below(std::uint64_t w, std::uint64_t n) { return ((w - kOnes * n) & ~w & kHighBits) != 0; }
// XOR turns a byte equal to `b` into zero, the one value below 1, so the test above finds it.
constexpr bool has_byte(std::uint64_t w, std::uint64_t b) { return has_byte_below(w ^ (kOnes * b), 1); }

// Whether the eight bytes from `p` are all written as they are.
bool plain_word(const char* p, bool ascii) {
  // Copied with memcpy because `p` may have any alignment. Byte order does not matter, as the
  // tests ask only whether some byte matches.
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if (ascii && (w & kHighBits) != 0) return false;
  return !has_byte_below(w, 0x20) && !has_byte(w, '"') && !has_byte(w, '\\');
}

void append_unit_escape(std::string& out, unsigned unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// The UTF-8 sequence (well-formed) at `i` as \uXXXX escapes; gives its length.
std::size_t append_code_point_escape(std::string& out, std::string_view s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length, and 0x7F >> length masks its payload bits: 0x1F for two bytes,
  // 0x0F for three, 0x07 for four. An ASCII byte would pass for a two-byte lead, so the caller
  // must come here only with bytes from 0x80 up.
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  if (c > 0xFFFF) {
    append_unit_escape(out, 0xD800 + ((c - 0x10000) >> 10));
    append_unit_escape(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    append_unit_escape(out, c);
  }
  return length;
}

// Quotation mark, backslash and control characters escaped (and with `ascii`
// every character outside ASCII); everything else as it is, ill-formed UTF-8
// replaced by U+FFFD. Runs of plain bytes are skipped eight at a time.
void append_string(std::string& out, std::string_view raw, bool ascii) {
  // Must live as long as `s`, which views it after a repair; valid input is not copied.
  std::string repaired;
  std::string_view s = raw;
  if (!is_valid_utf8(raw)) {
    repaired = utf8_lossy(raw);
    s = repaired;
  }
  out += '"';
  std::size_t plain = 0;  // start of the run not yet copied
  for (std::size_t i = 0; i < s.size();) {
    // Skipped bytes stay in the pending run because `plain` does not move. With `ascii` a skipped
    // word is all ASCII, so `i` never lands inside a multi-byte sequence.
    if (i + 8 <= s.size() && plain_word(s.data() + i, ascii)) {
      i += 8;
      continue;
    }
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80 && ascii) {
      out.append(s.data() + plain, i - plain);
      i += append_code_point_escape(out, s, i);
      plain = i;
      continue;
    }
    if (!needs_escape(c)) {
      ++i;
      continue;
    }
    out.append(s.data() + plain, i - plain);
    // Moves past the escaped byte, so that the next run starts behind it.
    plain = ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(s.data() + plain, s.size() - plain);
  out += '"';
}

template <class Integer>
void append_integer(std::string& out, Integer value) {
  // The longest 64-bit value takes 20 characters. to_chars writes no NUL, so its end pointer
  // bounds the text.
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The float as json_float_text describes it.
void append_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The shortest digits that read back as the same double ("d.ddde±x").
  char sci[32];
  const char* end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  const char* p = sci;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  // The digits without their point, 17 at most: 1234.5 arrives as "1.2345e+03" and leaves "12345",
  // k = 5, exponent 3 and n = 4.
  char digits[24];
  int k = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[k++] = *p;
  int exponent = 0;
  // from_chars takes no leading "+", so that sign is stepped over; a "-" is left for it to read.
  std::from_chars(p[1] == '+' ? p + 2 : p + 1, end, exponent);
  const int n = exponent + 1;  // where the decimal point falls within the digits
  // Plain decimals for points from 10^-4 up to 10^15, an exponent beyond;
  // always a decimal point or an exponent, so a float stays a float.
  constexpr int kMinPoint = -4;
  constexpr int kMaxPoint = 15;
  const auto count = [](int v) { return static_cast<std::size_t>(v); };
  // The digits end at or before the point: 1500 has "15", k = 2 and n = 4, so two zeros and ".0"
  // follow. Zero has "0" and n = 1 and becomes "0.0".
  if (k <= n && n <= kMaxPoint) {
    out.append(digits, count(k));
    out.append(count(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= kMaxPoint) {
    // The point falls inside the digits: "12345" with n = 4 becomes 1234.5.
    out.append(digits, count(n));
    out += '.';
    out.append(digits + n, count(k - n));
  } else if (kMinPoint < n && n <= 0) {
    // The point lies before the digits: 0.00015 has n = -3, so three zeros stand between "0." and
    // "15".
    out += "0.";
    out.append(count(-n), '0');
    out.append(digits, count(k));
  } else {
    // The nearest values that land here are 0.00001 (n = -4) and 1e15 (n = 16). The exponent gets
    // at least two digits: 1e-05 and 1e+15.
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits + 1, count(k - 1));
    }
    const int shown = n - 1;
    out += shown < 0 ? "e-" : "e+";
    const int magnitude = shown < 0 ? -shown : shown;
    if (magnitude < 10) out += '0';
    char text[8];
    out.append(text, std::to_chars(text, text + sizeof text, magnitude).ptr);
  }
}

// Bytes kept as a binary value travel as an array of their decimal values,
// written straight from the bytes ("[1,2,255]", no spaces at any indentation).
void append_byte_array(std::string& out, const Json::binary_t& bytes) {
  // At most three digits and a comma for each byte, plus the brackets.
  out.reserve(out.size() + bytes.size() * 4 + 2);
  out += '[';
  bool first = true;
  for (std::uint8_t b : bytes) {
    if (!first) out += ',';
    first = false;
    append_integer(out, b);
  }
  out += ']';
}

// `indent` is the number of blanks per level, and 0 puts everything on one line. `depth` is the
// level of the value itself: its members stand at depth + 1 and its closing bracket at depth.
// Empty objects and arrays return early, so they stay "{}" and "[]" at any indentation.
void write_value(std::string& out, const Json& value, int indent, int depth, bool ascii) {
  const auto line_break = [&](int level) {
    out += '\n';
    out.append(static_cast<std::size_t>(indent * level), ' ');
  };
  switch (value.type()) {
    case Json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        if (indent > 0) line_break(depth + 1);
        append_string(out, it.key(), ascii);
        out += indent > 0 ? ": " : ":";
        write_value(out, it.value(), indent, depth + 1, ascii);
      }
      if (indent > 0) line_break(depth);
      out += '}';
      return;
    }
    case Json::value_t::array: {
      if (value.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        if (indent > 0) line_break(depth + 1);
        write_value(out, item, indent, depth + 1, ascii);
      }
      if (indent > 0) line_break(depth);
      out += ']';
      return;
    }
    case Json::value_t::string: append_string(out, value.get_ref<const std::string&>(), ascii); return;
    case Json::value_t::number_float: append_float(out, value.get<double>()); return;
    case Json::value_t::number_integer: append_integer(out, value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: append_integer(out, value.get<std::uint64_t>()); return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::null: out += "null"; return;
    case Json::value_t::binary: append_byte_array(out, value.get_binary()); return;
    // Only a discarded value gets this far.
    default: out += value.dump(-1, ' ', ascii, Json::error_handler_t::replace); return;
  }
}

}  // namespace

std::string json_float_text(double value) {
  std::string out;
  append_float(out, value);
  return out;
}

std::string dump_compact(const Json& value) {
  std::string out;
  write_value(out, value, 0, 0, false);
  return out;
}

std::string dump_ascii(const Json& value) {
  std::string out;
  write_value(out, value, 0, 0, true);
  return out;
}

std::string dump_pretty(const Json& value) {
  std::string out;
  write_value(out, value, 2, 0, false);
  return out;
}

Json sort_keys(const Json& value) {
  if (value.is_object()) {
    // Pointers into `value` spare copying members just to sort them. std::map orders the names by
    // byte, and `out` keeps that order because Json objects remember insertion order.
    std::map<std::string, const Json*> ordered;
    for (auto it = value.begin(); it != value.end(); ++it) ordered[it.key()] = &it.value();
    Json out = Json::object();
    for (auto& [k, v] : ordered) out[k] = sort_keys(*v);
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    // Items keep their places; only objects within them are reordered.
    for (const auto& item : value) out.push_back(sort_keys(item));
    return out;
  }
  return value;
}

bool json_equal_strict(const Json& a, const Json& b) {
  // is_number_integer is true for unsigned values too, so both signednesses take the integer
  // branch, and 1 against 1.0 fails there.
  const bool a_int = a.is_number_integer();
  const bool b_int = b.is_number_integer();
  if (a_int || b_int) {
    if (!(a_int && b_int)) return false;
    if (a.is_number_unsigned() && b.is_number_unsigned())
      return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    // The sign is tested before the cast, which would otherwise turn -1 into 18446744073709551615
    // and match that unsigned value.
    if (a.is_number_unsigned()) return b.get<std::int64_t>() >= 0 &&
                                       static_cast<std::uint64_t>(b.get<std::int64_t>()) == a.get<std::uint64_t>();
    if (b.is_number_unsigned()) return a.get<std::int64_t>() >= 0 &&
                                       static_cast<std::uint64_t>(a.get<std::int64_t>()) == b.get<std::uint64_t>();
    return a.get<std::int64_t>() == b.get<std::int64_t>();
  }
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::null: return true;
    case Json::value_t::boolean: return a.get<bool>() == b.get<bool>();
    // Plain double comparison: NaN does not equal itself, and 0.0 equals -0.0.
    case Json::value_t::number_float: return a.get<double>() == b.get<double>();
    case Json::value_t::string: return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    case Json::value_t::binary: return a == b;
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!json_equal_strict(a[i], b[i])) return false;
      return true;
    }
    case Json::value_t::object: {
      // Names are unique within an object, so with equal sizes and every member of `a` found in
      // `b`, nothing extra can be left in `b`.
      if (a.size() != b.size()) return false;
      for (auto it = a.begin(); it != a.end(); ++it) {
        auto other = b.find(it.key());
        if (other == b.end() || !json_equal_strict(it.value(), *other)) return false;
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace zelt
