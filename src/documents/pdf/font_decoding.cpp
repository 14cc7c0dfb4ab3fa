/*
 * Turns the character codes of a PDF string into text and widths. from_font gathers what the font
 * dictionary offers: named differences, the encoding inside an embedded Type 1 program, a base
 * encoding, the widths and the /ToUnicode map, whose tables CMapTokens splits into tokens.
 * glyphs() and decode() then cut a string into codes of code_bytes_ bytes and look each one up, in
 * the /ToUnicode map first and, for one-byte codes, in the simple encodings after it. Decoding the
 * streams draws on the caller's budget.
 */
#include "documents/pdf/font_decoding.h"

#include <cctype>

#include <qpdf/QUtil.hh>

#include "documents/pdf/capped_stream.h"
#include "documents/pdf/glyph_names.h"
#include "documents/pdf/ligatures.h"
#include "documents/pdf/utf16_text.h"

namespace zelt::documents {

namespace {

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool is_delimiter(char c) { return c == '<' || c == '>' || c == '[' || c == ']' || c == '(' || c == ')' || c == '/' || c == '%'; }

// End is the default kind, so an empty token is the end of the text and stops the loops that read
// tables.
struct Token {
  enum Kind { Hex, Open, Close, Word, End } kind = End;
  std::string text;  // the bytes of a hex string, or the word
};

// Just enough of PostScript for a character map's tables.
class CMapTokens {
 public:
  explicit CMapTokens(std::string_view text) : text_(text) {}

  Token next() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (is_space(c)) {
        ++pos_;
      } else if (c == '%') {
        while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
      } else if (c == '<' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '<') {
        // Checked before the single bracket, or a dictionary's opening would be read as a hex
        // string.
        pos_ += 2;
        return {Token::Word, "<<"};
      } else if (c == '>' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') {
        pos_ += 2;
        return {Token::Word, ">>"};
      } else if (c == '<') {
        return hex();
      } else if (c == '[') {
        ++pos_;
        return {Token::Open, "["};
      } else if (c == ']') {
        ++pos_;
        return {Token::Close, "]"};
      } else if (c == '(') {
        // Literal strings are dropped whole, so that words inside them are not taken for
        // operators.
        skip_string();
      } else {
        // Takes the first character whatever it is, so a stray ")" still moves the reader on. A
        // name keeps its slash, as the slash is that first character.
        const std::size_t start = pos_++;
        while (pos_ < text_.size() && !is_space(text_[pos_]) && !is_delimiter(text_[pos_])) ++pos_;
        return {Token::Word, std::string(text_.substr(start, pos_ - start))};
      }
    }
    return {};
  }

 private:
  Token hex() {
    ++pos_;
    std::string digits;
    while (pos_ < text_.size() && text_[pos_] != '>') {
      if (std::isxdigit(static_cast<unsigned char>(text_[pos_]))) digits.push_back(text_[pos_]);
      ++pos_;
    }
    // After an unclosed string this steps past the end of the text, which next() then reports as
    // End.
    ++pos_;
    // A missing last digit counts as 0: <ABC> is the bytes AB C0.
    if (digits.size() % 2) digits.push_back('0');
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
      bytes.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return {Token::Hex, bytes};
  }

  void skip_string() {
    int depth = 0;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '\\') {
        // An escaped parenthesis neither opens nor closes a level.
        ++pos_;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        return;
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Reads the bytes as a big-endian number, 01 02 being 258. Bytes after the fourth are ignored, as
// 32 bits hold no more.
std::uint32_t code_value(std::string_view bytes) {
  std::uint32_t v = 0;
  for (unsigned char b : bytes.substr(0, 4)) v = (v << 8) | b;
  return v;
}

std::string name_text(QPDFObjectHandle o) { return o.isName() ? o.getName() : std::string(); }

}  // namespace

FontDecoder FontDecoder::from_font(QPDFObjectHandle font, std::size_t& budget) {
  FontDecoder d;
  if (!font.isDictionary()) return d;
  // A composite font starts with two-byte codes; the code space of its /ToUnicode map may change
  // that below.
  if (name_text(font.getKey("/Subtype")) == "/Type0") d.code_bytes_ = 2;
  QPDFObjectHandle encoding = font.getKey("/Encoding");
  std::string base = name_text(encoding);
  if (encoding.isDictionary()) {
    base = name_text(encoding.getKey("/BaseEncoding"));
    QPDFObjectHandle differences = encoding.getKey("/Differences");
    if (differences.isArray()) {
      // A number sets the code for the names after it, which count up from there: [65 /alpha /beta
      // 97 /gamma] names 65, 66 and 97.
      int code = 0;
      for (auto& item : differences.getArrayAsVector()) {
        if (item.isInteger()) {
          code = static_cast<int>(item.getIntValue());
        } else if (item.isName()) {
          // Codes outside one byte have no place in the table, but are still counted. The name is
          // looked up without its slash.
          if (code >= 0 && code < 256) d.differences_[code] = glyph_text(item.getName().substr(1));
          ++code;
        }
      }
    }
  }
  // Only a font that names no base encoding relies on the one in its program, so the program is
  // not decoded for the others.
  if (encoding.isNull() || (encoding.isDictionary() && base.empty())) d.read_builtin_encoding(font, budget);
  d.read_widths(font);
  if (base == "/WinAnsiEncoding") d.base_ = Base::WinAnsi;
  else if (base == "/MacRomanEncoding") d.base_ = Base::MacRoman;
  std::string cmap;
  // Without a readable map has_to_unicode_ stays unset and the simple encodings alone give the
  // text.
  if (read_stream_capped(font.getKey("/ToUnicode"), cmap, budget)) d.read_to_unicode(cmap);
  return d;
}

// Looks for the words that open a table and skips everything else. Each table is read until a
// token that does not fit, normally its closing word, so a damaged table ends early and the search
// goes on behind it.
void FontDecoder::read_to_unicode(std::string_view cmap) {
  has_to_unicode_ = true;
  CMapTokens tokens(cmap);
  bool codespace_seen = false;
  for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
    if (t.kind != Token::Word) continue;
    if (t.text == "begincodespacerange") {
      for (Token a = tokens.next(); a.kind == Token::Hex; a = tokens.next()) {
        // The first code space range alone sets the length of a code: <00> gives one byte, <0000>
        // two. Later ranges are read past.
        if (!codespace_seen && !a.text.empty()) code_bytes_ = std::min<std::size_t>(a.text.size(), 4);
        codespace_seen = true;
        tokens.next();  // the range's upper end
      }
    } else if (t.text == "beginbfchar") {
      for (Token src = tokens.next(); src.kind == Token::Hex; src = tokens.next()) {
        Token dst = tokens.next();
        // A code listed twice keeps its last text.
        if (dst.kind == Token::Hex) chars_[code_value(src.text)] = utf16be_units(dst.text);
      }
    } else if (t.text == "beginbfrange") {
      for (Token low = tokens.next(); low.kind == Token::Hex; low = tokens.next()) {
        Token high = tokens.next();
        if (high.kind != Token::Hex) break;
        Range r{code_value(low.text), code_value(high.text), {}, {}};
        Token dst = tokens.next();
        if (dst.kind == Token::Hex) {
          r.first = utf16be_units(dst.text);
        } else if (dst.kind == Token::Open) {
          // Here the range lists one text per code; the loop also consumes the closing bracket.
          for (Token item = tokens.next(); item.kind == Token::Hex; item = tokens.next())
            r.listed.push_back(utf16be_units(item.text));
        } else {
          break;
        }
        // A reversed range would match no code.
        if (r.low <= r.high) ranges_.push_back(std::move(r));
      }
    }
  }
}

// Gives nothing when the map has no text for the code, so the caller can fall back on another
// encoding. Single entries win over ranges, and of overlapping ranges the first one read decides.
std::optional<std::string> FontDecoder::mapped(std::uint32_t code) const {
  std::u16string units;
  if (auto it = chars_.find(code); it != chars_.end()) {
    units = it->second;
  } else {
    for (const auto& r : ranges_) {
      if (code < r.low || code > r.high) continue;
      const std::uint32_t offset = code - r.low;
      if (!r.listed.empty()) {
        // The list may be shorter than its range; codes beyond it have no text.
        if (offset >= r.listed.size()) return std::nullopt;
        units = r.listed[offset];
      } else {
        if (r.first.empty()) return std::nullopt;
        units = r.first;
        // Only the last UTF-16 unit counts up. In a range from 3 to 16 that starts at "A"
        // (U+0041), code 5 has offset 2 and gives "C".
        units.back() = static_cast<char16_t>(units.back() + offset);
      }
      break;
    }
    if (units.empty()) return std::nullopt;
  }
  return utf16_to_utf8(units);
}

void FontDecoder::read_widths(QPDFObjectHandle font) {
  QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
  if (name_text(font.getKey("/Subtype")) == "/Type0") {
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (!descendants.isArray() || descendants.getArrayNItems() < 1) return;
    QPDFObjectHandle cid_font = descendants.getArrayItem(0);
    if (!cid_font.isDictionary()) return;
    // A composite font without a default width uses 1000, the full font size.
    default_width_ = cid_font.getKey("/DW").isNumber() ? cid_font.getKey("/DW").getNumericValue() : 1000;
    // /W: "c [w1 w2 ...]" or "c_first c_last w".
    QPDFObjectHandle w = cid_font.getKey("/W");
    if (!w.isArray()) return;
    auto items = w.getArrayAsVector();
    // The limit on stored widths bounds the memory a long table or a wide range can take. An entry
    // of neither form ends the reading, since the start of the next one is unknown.
    for (std::size_t i = 0; i + 1 < items.size() && widths_.size() < 65536;) {
      if (!items[i].isInteger()) break;
      const auto first = static_cast<std::uint32_t>(items[i].getIntValue());
      if (items[i + 1].isArray()) {
        // "3 [500 600]" gives code 3 the width 500 and code 4 the width 600.
        std::uint32_t code = first;
        for (auto& width : items[i + 1].getArrayAsVector())
          if (width.isNumber() && widths_.size() < 65536) widths_[code++] = width.getNumericValue();
        i += 2;
      } else if (i + 2 < items.size() && items[i + 1].isInteger() && items[i + 2].isNumber()) {
        const auto last = static_cast<std::uint32_t>(items[i + 1].getIntValue());
        // "10 12 500" gives the codes 10, 11 and 12 the width 500. The distance check also ends
        // the loop when last is the largest 32-bit value, where code <= last would hold forever.
        for (std::uint32_t code = first; code <= last && code - first < 65536 && widths_.size() < 65536; ++code)
          widths_[code] = items[i + 2].getNumericValue();
        i += 3;
      } else {
        break;
      }
    }
    return;
  }
  if (descriptor.isDictionary() && descriptor.getKey("/MissingWidth").isNumber())
    default_width_ = descriptor.getKey("/MissingWidth").getNumericValue();
  QPDFObjectHandle widths = font.getKey("/Widths");
  QPDFObjectHandle first = font.getKey("/FirstChar");
  if (!widths.isArray() || !first.isInteger()) return;
  auto code = static_cast<std::uint32_t>(first.getIntValue());
  for (auto& width : widths.getArrayAsVector()) {
    // Codes of a simple font are single bytes.
    if (code > 255) break;
    if (width.isNumber()) widths_[code] = width.getNumericValue();
    // An entry that is no number still takes up its code, so the widths after it stay with theirs.
    ++code;
  }
}

// An embedded Type 1 program states its own encoding in its clear part:
// "dup 14 /ffi put" for each code (TeX's fonts put their ligatures below 32).
void FontDecoder::read_builtin_encoding(QPDFObjectHandle font, std::size_t& budget) {
  QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
  if (!descriptor.isDictionary()) return;
  std::string program;
  if (!read_stream_capped(descriptor.getKey("/FontFile"), program, budget)) return;
  // The encrypted part begins at "eexec"; without that word the whole program is searched.
  const auto clear_end = program.find("eexec");
  const std::string_view clear(program.data(), clear_end == std::string::npos ? program.size() : clear_end);
  // "dup " also occurs in other parts of the program, so a place that does not match the full
  // pattern is passed over and the search goes on.
  for (std::size_t at = clear.find("dup "); at != std::string_view::npos; at = clear.find("dup ", at + 4)) {
    std::size_t p = at + 4;
    std::uint32_t code = 0;
    const std::size_t digits = p;
    while (p < clear.size() && std::isdigit(static_cast<unsigned char>(clear[p])) && code < 256) code = code * 10 + (clear[p++] - '0');
    // Needs a number up to 255 followed by one blank and a slash. Reading digits stops once the
    // code reaches 256, so a long number cannot overflow.
    if (p == digits || code > 255 || p + 1 >= clear.size() || clear[p] != ' ' || clear[p + 1] != '/') continue;
    const std::size_t name_start = p + 2;
    std::size_t name_end = name_start;
    while (name_end < clear.size() && !is_space(clear[name_end]) && !is_delimiter(clear[name_end])) ++name_end;
    const std::string_view rest = clear.substr(name_end, 4);
    if (!rest.starts_with(" put")) continue;
    // A name without known text leaves the code to the base encoding.
    if (auto text = glyph_text(clear.substr(name_start, name_end - name_start))) builtin_[code] = std::move(*text);
  }
}

double FontDecoder::code_width(std::uint32_t code) const {
  const auto it = widths_.find(code);
  return it == widths_.end() ? default_width_ : it->second;
}

std::string FontDecoder::code_text(std::uint32_t code) const {
  if (has_to_unicode_) {
    if (auto text = mapped(code)) return ligatures_as_letters(std::move(*text));
    // The simple encodings cover single bytes, so a longer code that the map leaves out has no
    // text.
    if (code_bytes_ != 1) return {};
  }
  if (code_bytes_ != 1) return {};
  return ligatures_as_letters(simple(static_cast<unsigned char>(code)));
}

std::vector<FontDecoder::Glyph> FontDecoder::glyphs(std::string_view codes) const {
  std::vector<Glyph> out;
  // An incomplete code at the end is dropped: five bytes of two-byte codes give two glyphs.
  for (std::size_t i = 0; i + code_bytes_ <= codes.size(); i += code_bytes_) {
    const std::uint32_t code = code_value(codes.substr(i, code_bytes_));
    // A code without text still yields a glyph, because its width moves what follows. Word spacing
    // applies to the one-byte code 32 whatever its text, and not to a longer code of the same
    // value.
    out.push_back(Glyph{code_text(code), code_width(code), code_bytes_ == 1 && code == 32});
  }
  return out;
}

std::string FontDecoder::simple(unsigned char code) const {
  std::string out;
  // The most specific source decides: the font dictionary's differences, then the program's own
  // encoding, then the base encoding.
  if (differences_[code]) return *differences_[code];
  if (builtin_[code]) return *builtin_[code];
  // A control code that no name explains is a glyph of the font's own, no text.
  if (code < 0x20 && code != '\t' && code != '\n' && code != '\r') return out;
  const std::string one(1, static_cast<char>(code));
  switch (base_) {
    case Base::WinAnsi: return QUtil::win_ansi_to_utf8(one);
    case Base::MacRoman: return QUtil::mac_roman_to_utf8(one);
    case Base::PdfDoc: return QUtil::pdf_doc_to_utf8(one);
  }
  return out;
}

// The text alone, without widths. Ligatures are replaced in the joined text here, while code_text
// replaces them code by code.
std::string FontDecoder::decode(std::string_view codes) const {
  std::string out;
  if (!has_to_unicode_) {
    if (code_bytes_ == 1)
      for (unsigned char c : codes) out += simple(c);
    return ligatures_as_letters(std::move(out));
  }
  for (std::size_t i = 0; i + code_bytes_ <= codes.size(); i += code_bytes_) {
    const std::uint32_t code = code_value(codes.substr(i, code_bytes_));
    // A one-byte code missing from the map falls back on the simple encodings; a longer one adds
    // nothing.
    if (auto text = mapped(code)) out += *text;
    else if (code_bytes_ == 1) out += simple(static_cast<unsigned char>(code));
  }
  return ligatures_as_letters(std::move(out));
}

}  // namespace zelt::documents
