/*
 * Writes a shared set of PDF files into a temporary folder the first time PdfFixtures::get() is
 * called, and sets up the configuration and captured log a test opens PDFium with.
 */
#include "support/pdf_fixtures.h"

#include <memory>

#include <fmt/format.h>

namespace zelt::testing {

std::string ten_page_text(int p) {
  if (p == 9) return {};
  return fmt::format("This is page {} of the ten page document, with enough words to stand for it.", p);
}

std::filesystem::path build_pdfium_dir() { return ZELT_TEST_PDFIUM_DIR; }
bool pdfium_fetched() { return ZELT_PDFIUM_FETCHED; }

namespace {

std::filesystem::path make(const TempDir& dir, const std::string& name, const std::vector<PdfPage>& pages) {
  const auto file = dir / name;
  write_pdf(file, pages);
  return file;
}

PdfFixtures* make_all() {
  auto* f = new PdfFixtures;
  // 100 characters of text, so the pages that use it differ in their drawings or padding alone.
  const std::string rich = filler_text(100);
  f->text_63 = make(f->dir, "text63.pdf", {PdfPage{filler_text(63)}});
  f->text_64 = make(f->dir, "text64.pdf", {PdfPage{filler_text(64)}});
  f->paths_59 = make(f->dir, "paths59.pdf", {PdfPage{rich, 59}});
  f->paths_60 = make(f->dir, "paths60.pdf", {PdfPage{rich, 60}});
  f->paths_60_in_form = make(f->dir, "paths60form.pdf", {PdfPage{rich, 0, 60}});
  f->one_image = make(f->dir, "image.pdf", {PdfPage{rich, 0, 0, true}});
  f->image_depth_4 = make(f->dir, "depth4.pdf", {PdfPage{rich, 0, 0, false, 4}});
  f->image_depth_5 = make(f->dir, "depth5.pdf", {PdfPage{rich, 0, 0, false, 5}});
  f->scanned = make(f->dir, "scanned.pdf", {PdfPage{"", 0, 0, true}});
  std::vector<PdfPage> ten;
  // Page 9 carries an image and no text, matching the empty string ten_page_text(9) returns.
  for (int p = 1; p <= 10; ++p) ten.push_back(p == 9 ? PdfPage{"", 0, 0, true} : PdfPage{ten_page_text(p)});
  f->ten_pages = make(f->dir, "ten.pdf", ten);
  f->no_pages = make(f->dir, "empty.pdf", {});
  f->self_drawing = make(f->dir, "selfdraw.pdf", {PdfPage{rich, 0, 0, false, 0, true}});
  // 65 << 20 is 68,157,440 blanks, which shrink to little in the compressed stream and come back
  // in full when it is read.
  f->inflating = make(f->dir, "inflating.pdf", {PdfPage{rich, 0, 0, false, 0, false, std::size_t{65} << 20}});
  f->looping_tree = f->dir / "looping.pdf";
  write_looping_page_tree_pdf(f->looping_tree);
  return f;
}

}  // namespace

const PdfFixtures& PdfFixtures::get() {
  // Kept to the end of the test program, whose exit removes the folder.
  static const std::unique_ptr<PdfFixtures> fixtures(make_all());
  return *fixtures;
}

TestPdfium::TestPdfium(std::vector<std::filesystem::path> folders, std::string system_library)
    : lines(std::make_shared<CaptureSink>()) {
  // The members, `access` among them, are already built when this body runs, so the folders, the
  // library name and the sink are filled in afterwards.
  config.folders = std::move(folders);
  config.system_library = std::move(system_library);
  log.add_sink(lines);
}

}  // namespace zelt::testing
