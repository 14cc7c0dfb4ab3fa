// The basic PDF reader gives ligatures as the letters a reader types: the
// ligature characters of a font's map, and ligature glyphs a font names
// without a map.
#include <gtest/gtest.h>

#include <string>

#include "documents/pdf/extract_pdf_text.h"
#include "support/pdf_builder.h"
#include "support/test_core.h"
#include "support/written_documents.h"

namespace zelt {
namespace {

// Ghostscript moves between the glyphs of a word; placed where they stand,
// they make whole words again, and the words that hold a ligature glyph come
// out in their letters.
TEST(LigatureTextTest, GhostscriptsFiAndFlGlyphsReadAsLetters) {
  const auto extracted = documents::extract_pdf_text(testing::written_document("ligature-note.pdf"));
  EXPECT_EQ(extracted.pages, 1u);
  EXPECT_EQ(extracted.text, "The defined flow is efficient: the baffle fits the office duct.");
}

TEST(LigatureTextTest, LigaturesComeOutAsTheirLetters) {
  // A map in the form fonts give it: one code to one character.
  const auto to_unicode = [](const std::string& target) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
           "1 begincodespacerange <00> <FF> endcodespacerange\n"
           "2 beginbfchar <01> <" + target + "> <65> <0065> endbfchar\n"
           "endcmap CMapName currentdict /CMap defineresource pop end end\n";
  };
  struct Case {
    const char* story;
    std::string differences;
    std::string to_unicode;
    std::string codes;
    const char* text;
  };
  const Case cases[] = {
      {"a glyph named by its components", "1 /f_f_i", "", "e\x01" "cient", "efficient"},
      {"the standard ligature names", "1 /ffi 2 /fi 3 /fl 4 /ff 5 /ffl", "", "\x01\x02\x03\x04\x05", "ffififlffffl"},
      {"a ligature named by its code point", "1 /uniFB01", "", "de\x01ned", "defined"},
      {"a ligature with a variant suffix", "1 /f_l.alt", "", "\x01ow", "flow"},
      {"several code points in one name", "1 /uni00660069", "", "\x01t", "fit"},
      {"a map to the ligature character", "", to_unicode("FB01"), "de\x01n" "e" "d", "defined"},
      {"a map to long s and t", "", to_unicode("FB05"), "\x01" "e", "ste"},
      {"a name that is no glyph keeps the base encoding's letter", "97 /f_unknown", "", "a", "a"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    testing::PdfPage page{c.codes};
    page.font_differences = c.differences;
    page.font_to_unicode = c.to_unicode;
    testing::write_pdf(dir / "page.pdf", {page});
    EXPECT_EQ(documents::extract_pdf_text(dir / "page.pdf").text, c.text) << c.story;
  }
}

// TeX's fonts keep their ligatures below code 32 and name them only in their
// own program ("dup 14 /ffi put"), with no map: the name gives the letters,
// and a code no name explains is no text (not a control character), only
// the room its glyph takes.
TEST(LigatureTextTest, AnEmbeddedType1FontsOwnEncodingNamesItsLigatures) {
  const std::string program =
      "%!PS-AdobeFont-1.0: CMR10 003.002\n/FontName /CMR10 def\n/Encoding 256 array\n"
      "0 1 255 {1 index exch /.notdef put} for\ndup 11 /ff put\ndup 12 /fi put\ndup 17 /fl put\n"
      "dup 14 /ffi put\ndup 15 /ffl put\ndup 16 /Zmystery put\nreadonly def\ncurrentfile eexec\n";
  struct Case {
    const char* codes;
    const char* text;
  };
  const Case cases[] = {{"E\x0e" "cient", "Efficient"},
                        {"de\x0cned \x11ow, ba\x0ble, wa\x0f" "e", "defined flow, baffle, waffle"},
                        {"a\x10" "b", "a b"}};
  for (const auto& c : cases) {
    testing::TempDir dir;
    testing::PdfPage page{c.codes};
    page.font_program = program;
    testing::write_pdf(dir / "page.pdf", {page});
    EXPECT_EQ(documents::extract_pdf_text(dir / "page.pdf").text, c.text) << c.codes;
  }
}

}  // namespace
}  // namespace zelt
