/*
 * Turns a font's glyph name into Unicode in two layers. The lower one maps a single name to one
 * code point, first by binary search in a sorted table, then by reading the hex digits of a "uni"
 * or "u" name. The upper one cuts a variant suffix, splits the rest at underscores, sends the
 * components through the lower layer and joins the results as UTF-8. Ligature characters are
 * spelled out only at the very end, and one unknown component makes the whole name fail.
 */
#include "documents/pdf/glyph_names.h"

#include "documents/pdf/ligatures.h"
#include "documents/pdf/utf16_text.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace zelt::documents {

namespace {

// One row of the table below. Rows must stay in byte order of the name, capitals before small
// letters ("AE" before "Aacute"), because the lookup is a binary search and a misplaced row could
// hide itself or others.
struct GlyphName {
  std::string_view name;
  char32_t code_point;
};

// The standard Latin character set's glyph names (and a few ligatures and
// spaces that fonts name in their /Differences), sorted by name.
constexpr GlyphName kGlyphNames[] = {
    {"A", 0x41},
    {"AE", 0xC6},
    {"Aacute", 0xC1},
    {"Acircumflex", 0xC2},
    {"Adieresis", 0xC4},
    {"Agrave", 0xC0},
    {"Aring", 0xC5},
    {"Atilde", 0xC3},
    {"B", 0x42},
    {"C", 0x43},
    {"Ccedilla", 0xC7},
    {"D", 0x44},
    {"E", 0x45},
    {"Eacute", 0xC9},
    {"Ecircumflex", 0xCA},
    {"Edieresis", 0xCB},
    {"Egrave", 0xC8},
    {"Eth", 0xD0},
    {"Euro", 0x20AC},
    {"F", 0x46},
    {"G", 0x47},
    {"H", 0x48},
    {"I", 0x49},
    {"Iacute", 0xCD},
    {"Icircumflex", 0xCE},
    {"Idieresis", 0xCF},
    {"Igrave", 0xCC},
    {"J", 0x4A},
    {"K", 0x4B},
    {"L", 0x4C},
    {"Lslash", 0x141},
    {"M", 0x4D},
    {"N", 0x4E},
    {"Ntilde", 0xD1},
    {"O", 0x4F},
    {"OE", 0x152},
    {"Oacute", 0xD3},
    {"Ocircumflex", 0xD4},
    {"Odieresis", 0xD6},
    {"Ograve", 0xD2},
    {"Oslash", 0xD8},
    {"Otilde", 0xD5},
    {"P", 0x50},
    {"Q", 0x51},
    {"R", 0x52},
    {"S", 0x53},
    {"Scaron", 0x160},
    {"T", 0x54},
    {"Thorn", 0xDE},
    {"U", 0x55},
    {"Uacute", 0xDA},
    {"Ucircumflex", 0xDB},
    {"Udieresis", 0xDC},
    {"Ugrave", 0xD9},
    {"V", 0x56},
    {"W", 0x57},
    {"X", 0x58},
    {"Y", 0x59},
    {"Yacute", 0xDD},
    {"Ydieresis", 0x178},
    {"Z", 0x5A},
    {"Zcaron", 0x17D},
    {"a", 0x61},
    {"aacute", 0xE1},
    {"acircumflex", 0xE2},
    {"acute", 0xB4},
    {"adieresis", 0xE4},
    {"ae", 0xE6},
    {"agrave", 0xE0},
    {"ampersand", 0x26},
    {"aring", 0xE5},
    {"asciicircum", 0x5E},
    {"asciitilde", 0x7E},
    {"asterisk", 0x2A},
    {"at", 0x40},
    {"atilde", 0xE3},
    {"b", 0x62},
    {"backslash", 0x5C},
    {"bar", 0x7C},
    {"braceleft", 0x7B},
    {"braceright", 0x7D},
    {"bracketleft", 0x5B},
    {"bracketright", 0x5D},
    {"breve", 0x2D8},
    {"brokenbar", 0xA6},
    {"bullet", 0x2022},
    {"c", 0x63},
    {"caron", 0x2C7},
    {"ccedilla", 0xE7},
    {"cedilla", 0xB8},
    {"cent", 0xA2},
    {"circumflex", 0x2C6},
    {"colon", 0x3A},
    {"comma", 0x2C},
    {"copyright", 0xA9},
    {"currency", 0xA4},
    {"d", 0x64},
    {"dagger", 0x2020},
    {"daggerdbl", 0x2021},
    {"degree", 0xB0},
    {"dieresis", 0xA8},
    {"divide", 0xF7},
    {"dollar", 0x24},
    {"dotaccent", 0x2D9},
    {"dotlessi", 0x131},
    {"e", 0x65},
    {"eacute", 0xE9},
    {"ecircumflex", 0xEA},
    {"edieresis", 0xEB},
    {"egrave", 0xE8},
    {"eight", 0x38},
    {"ellipsis", 0x2026},
    {"emdash", 0x2014},
    {"endash", 0x2013},
    {"equal", 0x3D},
    {"eth", 0xF0},
    {"exclam", 0x21},
    {"exclamdown", 0xA1},
    {"f", 0x66},
    {"ff", 0xFB00},
    {"ffi", 0xFB03},
    {"ffl", 0xFB04},
    {"fi", 0xFB01},
    {"five", 0x35},
    {"fl", 0xFB02},
    {"florin", 0x192},
    {"four", 0x34},
    {"fraction", 0x2044},
    {"g", 0x67},
    {"germandbls", 0xDF},
    {"grave", 0x60},
    {"greater", 0x3E},
    {"guillemotleft", 0xAB},
    {"guillemotright", 0xBB},
    {"guilsinglleft", 0x2039},
    {"guilsinglright", 0x203A},
    {"h", 0x68},
    {"hungarumlaut", 0x2DD},
    {"hyphen", 0x2D},
    {"i", 0x69},
    {"iacute", 0xED},
    {"icircumflex", 0xEE},
    {"idieresis", 0xEF},
    {"igrave", 0xEC},
    {"j", 0x6A},
    {"k", 0x6B},
    {"l", 0x6C},
    {"less", 0x3C},
    {"logicalnot", 0xAC},
    {"lslash", 0x142},
    {"m", 0x6D},
    {"macron", 0xAF},
    {"minus", 0x2212},
    {"mu", 0xB5},
    {"multiply", 0xD7},
    {"n", 0x6E},
    {"nbspace", 0xA0},
    {"nine", 0x39},
    {"ntilde", 0xF1},
    {"numbersign", 0x23},
    {"o", 0x6F},
    {"oacute", 0xF3},
    {"ocircumflex", 0xF4},
    {"odieresis", 0xF6},
    {"oe", 0x153},
    {"ogonek", 0x2DB},
    {"ograve", 0xF2},
    {"one", 0x31},
    {"onehalf", 0xBD},
    {"onequarter", 0xBC},
    {"onesuperior", 0xB9},
    {"ordfeminine", 0xAA},
    {"ordmasculine", 0xBA},
    {"oslash", 0xF8},
    {"otilde", 0xF5},
    {"p", 0x70},
    {"paragraph", 0xB6},
    {"parenleft", 0x28},
    {"parenright", 0x29},
    {"percent", 0x25},
    {"period", 0x2E},
    {"periodcentered", 0xB7},
    {"perthousand", 0x2030},
    {"plus", 0x2B},
    {"plusminus", 0xB1},
    {"q", 0x71},
    {"question", 0x3F},
    {"questiondown", 0xBF},
    {"quotedbl", 0x22},
    {"quotedblbase", 0x201E},
    {"quotedblleft", 0x201C},
    {"quotedblright", 0x201D},
    {"quoteleft", 0x2018},
    {"quoteright", 0x2019},
    {"quotesinglbase", 0x201A},
    {"quotesingle", 0x27},
    {"r", 0x72},
    {"registered", 0xAE},
    {"ring", 0x2DA},
    {"s", 0x73},
    {"scaron", 0x161},
    {"section", 0xA7},
    {"semicolon", 0x3B},
    {"seven", 0x37},
    {"sfthyphen", 0xAD},
    {"six", 0x36},
    {"slash", 0x2F},
    {"space", 0x20},
    {"sterling", 0xA3},
    {"t", 0x74},
    {"thorn", 0xFE},
    {"three", 0x33},
    {"threequarters", 0xBE},
    {"threesuperior", 0xB3},
    {"tilde", 0x2DC},
    {"trademark", 0x2122},
    {"two", 0x32},
    {"twosuperior", 0xB2},
    {"u", 0x75},
    {"uacute", 0xFA},
    {"ucircumflex", 0xFB},
    {"udieresis", 0xFC},
    {"ugrave", 0xF9},
    {"underscore", 0x5F},
    {"v", 0x76},
    {"w", 0x77},
    {"x", 0x78},
    {"y", 0x79},
    {"yacute", 0xFD},
    {"ydieresis", 0xFF},
    {"yen", 0xA5},
    {"z", 0x7A},
    {"zcaron", 0x17E},
    {"zero", 0x30},
};

// Reads the whole of `digits` as one hexadecimal code point. Six digits at most keep the value
// within 0xFFFFFF, so it cannot overflow; none and longer runs give no result.
std::optional<char32_t> hex_code_point(std::string_view digits) {
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // from_chars stops quietly at the first character that is no hex digit, so "00G1" would parse as
  // 0 without the check that it reached the end.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // Surrogates and values past the last code point are no characters and have no valid UTF-8 form:
  // "D800" and "110000" both give none.
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(value);
}

}  // namespace

// Gives a ligature's own character, not its letters: "fi" is U+FB01 here, and glyph_text spells it
// out. The table goes first, so a listed name that begins with "u", such as "uacute", is never
// tried as hex.
std::optional<char32_t> glyph_code_point(std::string_view name) {
  const auto it = std::lower_bound(std::begin(kGlyphNames), std::end(kGlyphNames), name,
                                   [](const GlyphName& g, std::string_view n) { return g.name < n; });
  // lower_bound yields the first row not less than the name, which may be a different one, hence
  // the comparison; an empty name lands on "A" and fails it.
  if (it != std::end(kGlyphNames) && it->name == name) return it->code_point;
  // "uniXXXX" and "uXXXX" to "uXXXXXX" name code points directly.
  if (name.size() == 7 && name.substr(0, 3) == "uni") return hex_code_point(name.substr(3));
  // Five to seven characters leave four to six digits after the "u": "u1F600" gives U+1F600. The
  // length test also guards name[0].
  if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u') return hex_code_point(name.substr(1));
  return std::nullopt;
}

// Builds the text component by component; a failure midway discards what was gathered, so the
// caller gets the full text or none.
std::optional<std::string> glyph_text(std::string_view name) {
  // Cutting at the first dot comes before the split, so "f_i.alt" becomes "f_i". A name that
  // starts with a dot, like ".notdef", is left empty and gives none.
  if (const auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  if (name.empty()) return std::nullopt;
  std::string out;
  while (true) {
    const auto underscore = name.find('_');
    const std::string_view component = name.substr(0, underscore);
    // Groups of four after the three letters make the length 3 modulo 4: "uni00410042" has 11
    // characters and is read at 3 and 7 as "AB". A single group, 7 characters long, is left to
    // glyph_code_point.
    if (component.size() > 7 && component.size() % 4 == 3 && component.starts_with("uni")) {
      for (std::size_t at = 3; at < component.size(); at += 4) {
        const auto c = hex_code_point(component.substr(at, 4));
        // Each group must be a character by itself, so a surrogate pair written as two groups
        // fails the name.
        if (!c) return std::nullopt;
        append_utf8(out, *c);
      }
    } else if (const auto c = glyph_code_point(component)) {
      append_utf8(out, *c);
    } else {
      // An empty component ends here too, so "f__i" and "f_" give none.
      return std::nullopt;
    }
    if (underscore == std::string_view::npos) break;
    name.remove_prefix(underscore + 1);
  }
  // Done on the joined text, so "fi" and "uniFB01", which arrive as U+FB01, end as the same two
  // letters that "f_i" gives.
  return ligatures_as_letters(std::move(out));
}

}  // namespace zelt::documents
