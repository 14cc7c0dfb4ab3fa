#pragma once
// PDF fixtures made by the tests on qpdf's writer: pages with a Helvetica text
// (its encoding and ToUnicode map as a test gives them),
// filled rectangles (on the page or inside a form), an image drawn on the page
// or inside nested forms, and the hostile shapes (a form that draws itself, a
// content stream that inflates past the readers' limit, a page tree that
// contains itself).
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zelt::testing {

struct PdfPage {
  std::string text;                // shown at the top left in Helvetica 12 (none when empty)
  int rectangles = 0;              // filled rectangles drawn on the page
  int rectangles_in_form = 0;      // filled rectangles drawn inside one form
  bool image = false;              // one image drawn on the page
  int image_form_depth = 0;        // > 0: the image drawn inside this many nested forms
  bool self_drawing_form = false;  // a form (with a text) whose content draws itself
  std::size_t blank_bytes = 0;     // blanks in the content stream before the text
  double width = 612;              // the media box, in points
  double height = 792;
  // The page's font: the items of its encoding's /Differences over
  // WinAnsiEncoding ("1 /f_f_i"), and the text of a ToUnicode map; `text`
  // is then the font's codes as they are.
  std::string font_differences;
  std::string font_to_unicode;
  // Or an embedded Type 1 font without an /Encoding, this the clear part of
  // its program (which states the font's own encoding, as TeX's fonts do).
  std::string font_program;
};

// Writes the pages as a PDF file (streams compressed).
void write_pdf(const std::filesystem::path& file, const std::vector<PdfPage>& pages);

// Two pages whose page tree lists itself among its kids, with a /Count of 10.
void write_looping_page_tree_pdf(const std::filesystem::path& file);

// `qpdf --check` on the file: its exit code (0: no errors or warnings).
int qpdf_check(const std::filesystem::path& file);

// A text of exactly `bytes` bytes without blanks, as a page would show it.
std::string filler_text(std::size_t bytes);

}  // namespace zelt::testing
