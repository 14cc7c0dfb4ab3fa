#pragma once
// The character codes of a PDF font's strings as text: through the font's
// ToUnicode map when it has one, else through its simple encoding (WinAnsi,
// MacRoman or PDFDoc, with the names of its /Differences). Ligatures come
// out as their letters, as a reader types them.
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

 private:
  enum class Base { WinAnsi, MacRoman, PdfDoc };
  struct Range {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::u16string first;                // the target of `low`; later codes raise its last unit
    std::vector<std::u16string> listed;  // or one target per code
  };

  void read_to_unicode(std::string_view cmap);
  std::optional<std::string> mapped(std::uint32_t code) const;
  std::string simple(unsigned char code) const;

  Base base_ = Base::PdfDoc;
  std::array<std::optional<std::string>, 256> differences_{};  // UTF-8
  bool has_to_unicode_ = false;
  std::size_t code_bytes_ = 1;
  std::map<std::uint32_t, std::u16string> chars_;
  std::vector<Range> ranges_;
};

}  // namespace zelt::documents
