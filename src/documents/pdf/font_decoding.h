#pragma once
// The character codes of a PDF font's strings as text: through the font's
// ToUnicode map when it has one, else through its simple encoding (WinAnsi,
// MacRoman or PDFDoc, with the names of its /Differences, or the glyph names
// of an embedded Type 1 font's own encoding, as TeX's fonts have it). Ligatures
// come out as their letters, as a reader types them, and each code's width
// tells where the next glyph begins.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace zelt::documents {

class FontDecoder {
 public:
  // A decoder that reads codes as PDFDoc text (no font, or an unusable one).
  FontDecoder() = default;
  // The map is read under `budget` (see capped_stream.h).
  static FontDecoder from_font(QPDFObjectHandle font, std::size_t& budget);

  std::string decode(std::string_view codes) const;

  // One code of a string: its text (empty for a glyph that stands for no
  // character), its advance in thousandths of the font size, and whether it
  // is the one-byte code 32, which word spacing widens.
  struct Glyph {
    std::string text;
    double width = 0;
    bool word_space = false;
  };
  std::vector<Glyph> glyphs(std::string_view codes) const;

 private:
  enum class Base { WinAnsi, MacRoman, PdfDoc };
  struct Range {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::u16string first;                // the target of `low`; later codes raise its last unit
    std::vector<std::u16string> listed;  // or one target per code
  };

  void read_to_unicode(std::string_view cmap);
  void read_widths(QPDFObjectHandle font);
  void read_builtin_encoding(QPDFObjectHandle font, std::size_t& budget);
  std::string code_text(std::uint32_t code) const;
  double code_width(std::uint32_t code) const;
  std::optional<std::string> mapped(std::uint32_t code) const;
  std::string simple(unsigned char code) const;

  Base base_ = Base::PdfDoc;
  std::array<std::optional<std::string>, 256> differences_{};  // UTF-8
  std::array<std::optional<std::string>, 256> builtin_{};      // UTF-8, from the font program
  std::map<std::uint32_t, double> widths_;
  double default_width_ = 500;
  bool has_to_unicode_ = false;
  std::size_t code_bytes_ = 1;
  std::map<std::uint32_t, std::u16string> chars_;
  std::vector<Range> ranges_;
};

}  // namespace zelt::documents
