/*
 * Checks the pictures sent to the page for three sorts of reference: an entry inside an office
 * file, `self` for a picture file, and `page:N` for a PDF page. One helper makes the call and
 * decodes the Base64 answer, so the stated size can be held against the real pixels; the other
 * returns the error text of a refused call. PDFium is pointed at an empty folder except in the
 * last test, which shows that the other pictures do not depend on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/base64.h"
#include "core/error.h"
#include "core/files.h"
#include "documents/images/render_document_image.h"
#include "imaging/jpeg_decode.h"
#include "imaging/png_decode.h"
#include "support/office_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/picture_fixtures.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using imaging::Image;

// A word-processing file carrying one picture of every kind the tests need,
// under the entry names office files give them.
struct PictureDocx {
  // Pictures that are compared with the answers later are kept as members; the rest exist only
  // inside the archive.
  PictureDocx() {
    transparent = testing::pattern_image(300, 200, 4);
    // Noise hardly compresses: 600 × 400 pixels of 4 channels are at least 960,000 bytes, which
    // keeps the PNG above the 600,000 at which the answer turns to JPEG.
    noise = testing::noise_image(600, 400, 4);
    grey16 = testing::pattern_image(400, 50, 1, 16);
    testing::write_zip(docx, {{"word/document.xml", testing::document_xml({"Pictures"})},
                              {"word/media/photo.jpeg", testing::jpeg_file(testing::pattern_image(4000, 300, 3))},
                              {"word/media/transparent.png", testing::png_file(transparent)},
                              {"word/media/noise.png", testing::png_file(noise)},
                              {"word/media/grey16.png", testing::png_file(grey16)},
                              {"word/media/really-a-png.jpg", testing::png_file(transparent)},
                              {"word/media/drawing.webp", testing::webp_file(testing::pattern_image(1200, 60, 4))},
                              {"word/media/image1.wmf", testing::wmf_like_blob()}});
  }
  // Must stay above `docx`: members are initialised in the order they are declared, and that path
  // is built from this folder.
  testing::TempDir dir;
  fs::path docx = dir / "pictures.docx";
  Image transparent, noise, grey16;
};

struct Rendered {
  documents::DocImage answer;
  Image picture;
};

Rendered render(const fs::path& file, const std::string& ref, std::uint32_t width = 1050) {
  testing::TempDir empty;
  testing::TestPdfium pdfium({empty.path()});
  Rendered r{documents::render_document_image(pdfium.access, std::nullopt, file, ref, width), {}};
  const auto bytes = base64_decode(r.answer.data_base64);
  // Throws instead of asserting, because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  if (!bytes) throw std::runtime_error("not Base64");
  // The decoder is chosen by the stated media type, so a type that does not fit the bytes fails in
  // decoding.
  r.picture = r.answer.media_type == "image/png" ? imaging::decode_png(*bytes) : imaging::decode_jpeg(*bytes);
  return r;
}

// Takes PDFium from the caller, unlike render, so that the same helper serves tests with the
// library and without it.
std::string failure(documents::PdfiumAccess& access, const fs::path& file, const std::string& ref,
                    std::uint32_t width = 1050) {
  try {
    documents::render_document_image(access, std::nullopt, file, ref, width);
  } catch (const AppError& e) {
    return e.display();
  }
  // Matches no expected text, so a call that succeeds by mistake fails its comparison.
  return "no failure";
}

TEST(DocumentPicturesTest, PicturesComeBackScaledAndEncodedForThePage) {
  PictureDocx f;
  struct Case {
    const char* story;
    std::string ref;
    std::uint32_t width;
    const char* media_type;
    std::uint32_t sent_width, sent_height;
  };
  // Height follows width and is rounded: 4000 × 300 at 1050 gives 78.75, so 79, and 1200 × 60 at
  // 600 gives 30. Pictures narrower than the width asked for, such as the 300-px one, are not
  // enlarged. The kind is read from the bytes and not from the entry's name.
  const Case cases[] = {
      {"a 4,000-px photograph shrinks to the width and stays JPEG", "word/media/photo.jpeg", 1050, "image/jpeg", 1050, 79},
      {"a small transparent PNG stays PNG at its size", "word/media/transparent.png", 1050, "image/png", 300, 200},
      {"a PNG under a .jpg name is read as PNG", "word/media/really-a-png.jpg", 1050, "image/png", 300, 200},
      {"a PNG over 600,000 bytes goes out as JPEG", "word/media/noise.png", 1050, "image/jpeg", 600, 400},
      {"a WebP picture shrinks and goes out as PNG", "word/media/drawing.webp", 600, "image/png", 600, 30},
      {"a 16-bit grey PNG", "word/media/grey16.png", 1050, "image/png", 400, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    const Rendered r = render(f.docx, c.ref, c.width);
    EXPECT_EQ(r.answer.media_type, c.media_type);
    EXPECT_EQ(r.answer.width, c.sent_width);
    EXPECT_EQ(r.answer.height, c.sent_height);
    EXPECT_EQ(r.picture.width, c.sent_width);
    EXPECT_EQ(r.picture.height, c.sent_height);
  }
  // Transparency intact, pixel for pixel.
  EXPECT_EQ(render(f.docx, "word/media/transparent.png").picture.pixels, f.transparent.pixels);
  // The noise's transparent half is white in the JPEG.
  const auto white = testing::pixel_at(render(f.docx, "word/media/noise.png").picture, 100, 200);
  // JPEG has no transparency, so the transparent part must be laid on a colour. The bound is 250
  // and not 255 because the encoding loses a little.
  EXPECT_GE(std::min({white.r, white.g, white.b}), 250);
  // A 16-bit picture keeps its layout and bits.
  const Image grey = render(f.docx, "word/media/grey16.png").picture;
  EXPECT_EQ(grey.channels, 1);
  EXPECT_EQ(grey.bit_depth, 16);
  EXPECT_EQ(grey.pixels, f.grey16.pixels);
}

TEST(DocumentPicturesTest, ThePictureFileItselfIsSelf) {
  testing::TempDir dir;
  write_file_atomic(dir / "scan.png", testing::png_file(testing::pattern_image(3000, 100, 3)));
  const Rendered r = render(dir / "scan.png", "self", 2400);
  EXPECT_EQ(r.answer.media_type, "image/png");
  EXPECT_EQ(r.answer.width, 2400u);
  // 100 × 2400 ÷ 3000 = 80.
  EXPECT_EQ(r.answer.height, 80u);
  write_file_atomic(dir / "small.jpg", testing::jpeg_file(testing::pattern_image(200, 100, 3)));
  const Rendered jpeg = render(dir / "small.jpg", "self");
  EXPECT_EQ(jpeg.answer.media_type, "image/jpeg");
  // The 200-px picture is below the default width of 1050 and keeps its size.
  EXPECT_EQ(jpeg.answer.width, 200u);
}

TEST(DocumentPicturesTest, ReferencesAreJudgedBeforeTheFileIsOpened) {
  PictureDocx f;
  testing::TempDir empty;
  testing::TestPdfium pdfium({empty.path()});
  // No such file exists, so opening it would give an IO error. The expected texts can appear only
  // if the reference is refused first.
  const fs::path missing = empty / "never-opened.docx";
  struct Case {
    std::string ref;
    fs::path file;
    std::string answer;
  };
  // Pages count from 1, so 0 is out of range. 65536 and 70000 are still read as numbers and then
  // found out of range, while 4294967296, one more than 32 bits can hold, is a bad reference. Two
  // dots are refused anywhere in an entry name, even in "media..png", and entry names must match
  // in case. The last rows use the real archive because their answers depend on what it holds.
  const Case cases[] = {
      {"page:0", missing, "Page ref out of range: page:0"},
      {"page:70000", missing, "Page ref out of range: page:70000"},
      {"page:65536", missing, "Page ref out of range: page:65536"},
      {"page:x", missing, "Bad page ref: page:x"},
      {"page:", missing, "Bad page ref: page:"},
      {"page:+", missing, "Bad page ref: page:+"},
      {"page:-1", missing, "Bad page ref: page:-1"},
      {"page:++2", missing, "Bad page ref: page:++2"},
      {"page: 2", missing, "Bad page ref: page: 2"},
      {"page:4294967296", missing, "Bad page ref: page:4294967296"},
      {"ppt/../secret.png", missing, "Invalid image ref"},
      {"..", missing, "Invalid image ref"},
      {"word/media..png", missing, "Invalid image ref"},
      {"word/media/none.png", f.docx, "Missing media word/media/none.png: No such file"},
      {"Word/Media/Transparent.png", f.docx, "Missing media Word/Media/Transparent.png: No such file"},
      {"word/media/image1.wmf", f.docx, "Unsupported image format (EMF/WMF and vector media are skipped)"},
      {"word/document.xml", f.docx, "Unsupported image format (EMF/WMF and vector media are skipped)"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(pdfium.access, c.file, c.ref), c.answer) << c.ref;
}

TEST(DocumentPicturesTest, FilesThatAreNotWhatTheReferenceNeedsAreRefused) {
  testing::TempDir dir;
  testing::TempDir empty;
  testing::TestPdfium pdfium({empty.path()});
  write_file_atomic(dir / "notes.docx", "not a zip at all");
  // The header claims ten billion pixels, and the refusal quotes that size.
  write_file_atomic(dir / "huge.png", testing::png_claiming_size(100'000, 100'000));
  write_file_atomic(dir / "small.png", testing::png_file(testing::pattern_image(30, 20, 4)));
  const auto& pdf = testing::PdfFixtures::get().ten_pages;
  EXPECT_EQ(failure(pdfium.access, dir / "notes.docx", "word/media/a.png"), "Failed to open archive: Not a zip archive");
  // `self` needs the file to be a picture, so a sound PDF is refused like a drawing format.
  EXPECT_EQ(failure(pdfium.access, pdf, "self"), "Unsupported image format (EMF/WMF and vector media are skipped)");
  EXPECT_EQ(failure(pdfium.access, dir / "huge.png", "self"), "Image decode failed: image too large (100000 × 100000)");
  // A width of 0 is not caught beforehand and fails only in the PNG encoder. Only the opening is
  // compared here and below, leaving the detail after it open.
  EXPECT_EQ(failure(pdfium.access, dir / "small.png", "self", 0).rfind("PNG encode failed: ", 0), 0u);
  EXPECT_EQ(failure(pdfium.access, dir / "gone.png", "self").rfind("IO error: ", 0), 0u);
  // Without PDFium page pictures have no other renderer.
  EXPECT_EQ(failure(pdfium.access, pdf, "page:1").rfind("pdfium unavailable: ", 0), 0u);
}

TEST(DocumentPicturesTest, PageReferencesRenderPdfPagesAtTheWidth) {
  ZELT_REQUIRE_PDFIUM();
  testing::TestPdfium pdfium({testing::build_pdfium_dir()});
  testing::TempDir dir;
  testing::write_pdf(dir / "two.pdf", {testing::PdfPage{"first page"}, testing::PdfPage{"second page"}});
  // One plus sign before the number is accepted, so this is page 2, while "++2" is a bad
  // reference.
  const auto answer = documents::render_document_image(pdfium.access, std::nullopt, dir / "two.pdf", "page:+2", 600);
  EXPECT_EQ(answer.media_type, "image/png");
  EXPECT_EQ(answer.width, 600u);
  EXPECT_EQ(answer.height, 776u);  // 600 × 792 ÷ 612
  // The number itself is well formed; that it is too high shows only once the two-page document is
  // opened.
  EXPECT_EQ(failure(pdfium.access, dir / "two.pdf", "page:3"), "Page 3 unavailable: page not found or content error");
  // For PDF pages a width of 0 has its own message, given when drawing, and not the encoder
  // failure that picture files get.
  EXPECT_EQ(failure(pdfium.access, dir / "two.pdf", "page:1", 0), "Render failed: no pixels to draw at a width of 0");
}

}  // namespace
}  // namespace zelt
