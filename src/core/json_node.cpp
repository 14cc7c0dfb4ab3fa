/*
 * Reads JSON text into a tree of nodes that remember where each value ended, and converts between
 * that tree and Json. parse_strict runs a recursive-descent parser once over the text and throws a
 * ParseError with the position at the first mistake. An array of plain byte values is packed into
 * a string instead of one node per element; elements rebuilds those nodes on demand, so code that
 * wants an array's elements must ask it rather than read `items`, which is empty for a packed
 * array.
 */
#include "core/json_node.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

#include <fmt/format.h>

namespace zelt::json {

// A linear search in which the first of several equal names wins. The pointer leads into `members`
// and holds only while they are unchanged.
const Node* Node::find(std::string_view name) const {
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

namespace {

int decimal_width(unsigned char b) { return b >= 100 ? 3 : b >= 10 ? 2 : 1; }

}  // namespace

// Unpacks a packed array into UInt nodes with the end positions the general path would have
// recorded. Otherwise it copies `items`, so the result belongs to the caller either way.
std::vector<Node> Node::elements() const {
  if (!byte_items) return items;
  std::vector<Node> out(text.size());
  // Written without white space, so every element's place follows from the
  // widths before it: '[' stands `total` columns before the end.
  int total = 1;
  for (unsigned char b : text) total += decimal_width(b) + 1;
  // For "[1,22]" ending at column 6, total is 1 + 2 + 3 = 6: counting starts at column 0, and the
  // elements end at columns 2 and 5.
  int column = end.column - total;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto b = static_cast<unsigned char>(text[k]);
    column += 1 + decimal_width(b);
    out[k].kind = Kind::UInt;
    out[k].uint_value = b;
    out[k].end = Position{end.line, column};
  }
  return out;
}

// The base class is initialised first, so the full sentence is formatted before `message` is moved
// into reason_, which keeps the reason without the position.
ParseError::ParseError(std::string message, Position at)
    : std::runtime_error(fmt::format("{} at line {} column {}", message, at.line, at.column)),
      reason_(std::move(message)),
      at_(at) {}

namespace {

// Bounds the recursion, and with it the stack: 128 nested arrays or objects are read, and the
// opening bracket of one more fails.
constexpr int kMaxDepth = 128;

// Numbers are read with "." as the decimal point whatever locale the process
// runs in (the window toolkit sets the user's, where it may be ",").
locale_t c_numeric_locale() {
  // Created on first use and kept as long as the process runs; C++ runs the initialiser once even
  // when several threads arrive together.
  static const locale_t loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// One instance reads one text. `i_` is the next character to read, while pos_ describes the last
// one consumed. A reading function consumes its whole construct or throws, except read_byte_items,
// which may decline. The text is only viewed, so it must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  Node parse_document() {
    skip_ws();
    if (at_end()) fail("EOF while parsing a value");
    Node value = parse_value(0);
    skip_ws();
    if (!at_end()) {
      // The stray character is consumed first so that the error's position is its own; the same
      // step comes before other fail calls.
      advance();
      fail("trailing characters");
    }
    return value;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
  Position pos_;  // position of the last consumed character

  bool at_end() const { return i_ >= s_.size(); }
  char peek() const { return s_[i_]; }
  // Needs a character to be left, so callers test at_end first. Columns count bytes: a two-byte
  // character moves the column by two.
  char advance() {
    char c = s_[i_++];
    if (c == '\n') {
      pos_.line++;
      pos_.column = 0;
    } else {
      pos_.column++;
    }
    return c;
  }
  [[noreturn]] void fail(const std::string& message) { throw ParseError(message, pos_); }

  void skip_ws() {
    while (!at_end()) {
      char c = peek();
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') advance();
      else break;
    }
  }

  // "nul" ends in the EOF error and "nux" fails at its "x". What follows the word is left to the
  // caller, so "nullx" is refused as trailing characters.
  void expect_word(std::string_view word) {
    for (char c : word) {
      if (at_end()) fail("EOF while parsing a value");
      if (advance() != c) fail("expected ident");
    }
  }

  // Expects white space to be skipped already and stops on the value's last character. `depth`
  // counts the arrays and objects around the value.
  Node parse_value(int depth) {
    if (at_end()) fail("EOF while parsing a value");
    Node n;
    char c = peek();
    switch (c) {
      case 'n': expect_word("null"); n.kind = Node::Kind::Null; break;
      case 't': expect_word("true"); n.kind = Node::Kind::Bool; n.boolean = true; break;
      case 'f': expect_word("false"); n.kind = Node::Kind::Bool; n.boolean = false; break;
      case '"': advance(); n.kind = Node::Kind::String; n.text = parse_string_body(); break;
      case '[': {
        if (depth >= kMaxDepth) fail("recursion limit exceeded");
        advance();
        n.kind = Node::Kind::Array;
        // Tried before any white space is skipped, since the packed form has none and its column
        // arithmetic relies on that. "[1,2]" is packed; "[1, 2]", "[256]" and "[]" take the
        // general path.
        if (read_byte_items(n.text)) {
          n.byte_items = true;
          break;
        }
        skip_ws();
        if (!at_end() && peek() == ']') {
          advance();
          break;
        }
        for (;;) {
          skip_ws();
          n.items.push_back(parse_value(depth + 1));
          skip_ws();
          if (at_end()) fail("EOF while parsing a list");
          char d = advance();
          if (d == ']') break;
          if (d != ',') fail("expected `,` or `]`");
          skip_ws();
          // Without this test "[1,]" would reach parse_value and be reported as "expected value".
          if (!at_end() && peek() == ']') fail("trailing comma");
        }
        break;
      }
      case '{': {
        if (depth >= kMaxDepth) fail("recursion limit exceeded");
        advance();
        n.kind = Node::Kind::Object;
        skip_ws();
        if (!at_end() && peek() == '}') {
          advance();
          break;
        }
        for (;;) {
          skip_ws();
          if (at_end()) fail("EOF while parsing an object");
          if (peek() != '"') {
            advance();
            fail("key must be a string");
          }
          advance();
          std::string key = parse_string_body();
          skip_ws();
          if (at_end()) fail("EOF while parsing an object");
          if (advance() != ':') fail("expected `:`");
          skip_ws();
          Node value = parse_value(depth + 1);
          // Repeated names are all kept, in the order of the text.
          n.members.emplace_back(std::move(key), std::move(value));
          skip_ws();
          if (at_end()) fail("EOF while parsing an object");
          char d = advance();
          if (d == '}') break;
          if (d != ',') fail("expected `,` or `}`");
          skip_ws();
          if (!at_end() && peek() == '}') fail("trailing comma");
        }
        break;
      }
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          parse_number(n);
        } else {
          advance();
          fail("expected value");
        }
    }
    // The closing bracket or quote, or the last character of a word or number.
    n.end = pos_;
    return n;
  }

  // After "[": takes "d,d,...,d]" whole when every d is an integer 0 to 255
  // with no sign, fraction, exponent, leading zero or white space. Anything
  // else leaves the reader where it was, for the general path and its messages.
  bool read_byte_items(std::string& out) {
    // A local index and buffer, so that declining leaves `i_`, pos_ and `out` untouched.
    std::size_t k = i_;
    std::string bytes;
    for (;;) {
      if (k >= s_.size() || s_[k] < '0' || s_[k] > '9') return false;
      unsigned value = 0;
      // The loop below stops after four digits: any four without a leading zero already exceed
      // 255, and `value` cannot overflow on a longer run.
      const std::size_t first = k;
      while (k < s_.size() && s_[k] >= '0' && s_[k] <= '9' && k - first < 4) value = value * 10 + unsigned(s_[k++] - '0');
      // Declines 256 and 07 but takes a lone 0; the general path then reads the one and refuses
      // the other with its own message.
      if (value > 255 || (s_[first] == '0' && k - first > 1)) return false;
      bytes += static_cast<char>(value);
      if (k >= s_.size()) return false;
      if (s_[k] == ']') break;
      if (s_[k] != ',') return false;
      ++k;
    }
    ++k;
    // No line end was passed, so only the column moves.
    pos_.column += static_cast<int>(k - i_);
    i_ = k;
    out = std::move(bytes);
    return true;
  }

  // Checks the number's grammar character by character and converts only the matched text, so the
  // looser forms strtod_l accepts, such as ".5" or "inf", never reach it.
  void parse_number(Node& n) {
    std::size_t start = i_;
    bool negative = false;
    if (peek() == '-') {
      negative = true;
      advance();
    }
    if (at_end()) fail("EOF while parsing a value");
    if (peek() == '0') {
      advance();
      // After a leading zero only a fraction or exponent may follow: 0.5 and 0e1 are read, 01 is
      // not.
      if (!at_end() && peek() >= '0' && peek() <= '9') fail("invalid number");
    } else if (peek() >= '1' && peek() <= '9') {
      while (!at_end() && peek() >= '0' && peek() <= '9') advance();
    } else {
      advance();
      fail("invalid number");
    }
    bool is_float = false;
    if (!at_end() && peek() == '.') {
      is_float = true;
      advance();
      // A point needs a digit behind it: "1." fails at the end of the text, "1.x" at the "x".
      if (at_end() || !(peek() >= '0' && peek() <= '9')) {
        if (!at_end()) advance();
        fail("invalid number");
      }
      while (!at_end() && peek() >= '0' && peek() <= '9') advance();
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      is_float = true;
      advance();
      if (!at_end() && (peek() == '+' || peek() == '-')) advance();
      if (at_end() || !(peek() >= '0' && peek() <= '9')) {
        if (!at_end()) advance();
        fail("invalid number");
      }
      while (!at_end() && peek() >= '0' && peek() <= '9') advance();
    }
    std::string_view lexeme = s_.substr(start, i_ - start);
    if (!is_float) {
      // The sign picks the kind: -1 becomes Int and 1 becomes UInt, exact up to
      // 18446744073709551615. One more than that makes from_chars report an overflow, and the
      // number goes on to the float conversion.
      if (negative) {
        std::int64_t v = 0;
        auto r = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), v);
        if (r.ec == std::errc() && r.ptr == lexeme.data() + lexeme.size()) {
          n.kind = Node::Kind::Int;
          n.int_value = v;
          return;
        }
      } else {
        std::uint64_t v = 0;
        auto r = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), v);
        if (r.ec == std::errc() && r.ptr == lexeme.data() + lexeme.size()) {
          n.kind = Node::Kind::UInt;
          n.uint_value = v;
          return;
        }
      }
      // Integers beyond 64 bits are read as floats, as JSON readers commonly do.
    }
    // strtod_l needs a closing NUL, which a view into the text does not have.
    std::string copy(lexeme);
    double d = strtod_l(copy.c_str(), nullptr, c_numeric_locale());
    // 1e400 becomes infinity and is refused; a number too small for a double stays finite and
    // passes.
    if (!std::isfinite(d)) fail("number out of range");
    n.kind = Node::Kind::Float;
    n.float_value = d;
  }

  // Exactly four digits of either case, the highest first. The result may be half of a surrogate
  // pair, which the caller has to join.
  unsigned parse_hex4() {
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      if (at_end()) fail("EOF while parsing a string");
      char c = advance();
      v <<= 4;
      if (c >= '0' && c <= '9') v |= unsigned(c - '0');
      else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
      else fail("invalid escape");
    }
    return v;
  }

  // One to four bytes by size: U+00E9 becomes C3 A9. Nothing is checked here; the caller has
  // already refused lone surrogates, and a joined pair cannot exceed U+10FFFF.
  static void append_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }

  // Copies one UTF-8 sequence that starts with `lead`, checking it is well formed.
  void copy_utf8(std::string& out, unsigned char lead) {
    int extra;
    unsigned cp;
    // C0 and C1 could start only overlong forms, and leads above F4 only code points beyond
    // U+10FFFF, so no branch takes them. A stray continuation byte fails here too.
    if (lead >= 0xC2 && lead <= 0xDF) { extra = 1; cp = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) { extra = 2; cp = lead & 0x0F; }
    else if (lead >= 0xF0 && lead <= 0xF4) { extra = 3; cp = lead & 0x07; }
    else fail("invalid unicode code point");
    out += char(lead);
    for (int k = 0; k < extra; ++k) {
      if (at_end()) fail("EOF while parsing a string");
      unsigned char c = static_cast<unsigned char>(peek());
      if ((c & 0xC0) != 0x80) fail("invalid unicode code point");
      advance();
      cp = (cp << 6) | (c & 0x3F);
      out += char(c);
    }
    // Catches what the byte pattern alone lets through: E0 80 80 gives 0, an overlong form, and ED
    // A0 80 gives the surrogate U+D800.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      fail("invalid unicode code point");
  }

  std::string parse_string_body() {
    std::string out;
    for (;;) {
      if (at_end()) fail("EOF while parsing a string");
      unsigned char c = static_cast<unsigned char>(advance());
      if (c == '"') return out;
      if (c == '\\') {
        if (at_end()) fail("EOF while parsing a string");
        char e = advance();
        switch (e) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            unsigned cp = parse_hex4();
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              if (i_ + 1 < s_.size() && s_[i_] == '\\' && s_[i_ + 1] == 'u') {
                advance();
                advance();
                unsigned low = parse_hex4();
                if (low < 0xDC00 || low > 0xDFFF) fail("lone leading surrogate in hex escape");
                // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
              } else {
                fail("lone leading surrogate in hex escape");
              }
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
              fail("lone leading surrogate in hex escape");
            }
            append_utf8(out, cp);
            break;
          }
          default: fail("invalid escape");
        }
      } else if (c < 0x20) {
        fail("control character (\\u0000-\\u001F) found while parsing a string");
      } else if (c < 0x80) {
        out += char(c);
      } else {
        copy_utf8(out, c);
      }
    }
  }
};

}  // namespace

Node parse_strict(std::string_view text) { return Parser(text).parse_document(); }

Json to_json(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Null: return Json(nullptr);
    case Node::Kind::Bool: return Json(n.boolean);
    case Node::Kind::Int: return Json(n.int_value);
    case Node::Kind::UInt: return Json(n.uint_value);
    case Node::Kind::Float: return Json(n.float_value);
    case Node::Kind::String: return Json(n.text);
    case Node::Kind::Array: {
      Json out = Json::array();
      if (n.byte_items) {
        // Read as unsigned char, so that 200 stays 200 instead of turning negative.
        for (unsigned char b : n.text) out.push_back(b);
        return out;
      }
      for (const auto& item : n.items) out.push_back(to_json(item));
      return out;
    }
    case Node::Kind::Object: {
      Json out = Json::object();
      // Assigning by name merges repeated ones: {"a":1,"a":2} becomes a single "a" with the value
      // 2, in the place of the first.
      for (const auto& [k, v] : n.members) out[k] = to_json(v);
      return out;
    }
  }
  return Json();
}

// A Json value carries no text positions, so `end` is left as a new node has it. Arrays are built
// in `items` and never packed.
Node from_json(const Json& value) {
  Node n;
  switch (value.type()) {
    case Json::value_t::null: n.kind = Node::Kind::Null; break;
    case Json::value_t::boolean: n.kind = Node::Kind::Bool; n.boolean = value.get<bool>(); break;
    case Json::value_t::number_unsigned: n.kind = Node::Kind::UInt; n.uint_value = value.get<std::uint64_t>(); break;
    case Json::value_t::number_integer: {
      auto v = value.get<std::int64_t>();
      // Gives a non-negative number the kind the parser gives it, whichever signedness Json
      // stored.
      if (v >= 0) {
        n.kind = Node::Kind::UInt;
        n.uint_value = static_cast<std::uint64_t>(v);
      } else {
        n.kind = Node::Kind::Int;
        n.int_value = v;
      }
      break;
    }
    case Json::value_t::number_float: n.kind = Node::Kind::Float; n.float_value = value.get<double>(); break;
    case Json::value_t::string: n.kind = Node::Kind::String; n.text = value.get<std::string>(); break;
    case Json::value_t::array:
      n.kind = Node::Kind::Array;
      for (const auto& item : value) n.items.push_back(from_json(item));
      break;
    case Json::value_t::object:
      n.kind = Node::Kind::Object;
      for (auto it = value.begin(); it != value.end(); ++it) n.members.emplace_back(it.key(), from_json(it.value()));
      break;
    default: n.kind = Node::Kind::Null; break;
  }
  return n;
}

// Scalars are described with their value, arrays and objects by their kind alone.
std::string describe_found(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Null: return "null";
    case Node::Kind::Bool: return fmt::format("boolean `{}`", n.boolean ? "true" : "false");
    case Node::Kind::Int: return fmt::format("integer `{}`", n.int_value);
    case Node::Kind::UInt: return fmt::format("integer `{}`", n.uint_value);
    // json_float_text keeps a point or an exponent, so 1.0 does not read like an integer.
    case Node::Kind::Float: return fmt::format("floating point `{}`", json_float_text(n.float_value));
    // Quoted and escaped as JSON; with the replace handler ill-formed UTF-8 becomes U+FFFD, where
    // the library's default would throw.
    case Node::Kind::String: return "string " + Json(n.text).dump(-1, ' ', false, Json::error_handler_t::replace);
    case Node::Kind::Array: return "sequence";
    case Node::Kind::Object: return "map";
  }
  return "value";
}

}  // namespace zelt::json
