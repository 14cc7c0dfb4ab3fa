/*
 * Checks the text pieces a photo PDF is written from: numbered objects with their byte offsets,
 * and page sides in points.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/photos/pdf_objects.h"
#include "documents/photos/photo_pdf.h"

namespace zelt {
namespace {

TEST(PdfObjectsTest, AnObjectIsItsNumberLineItsBodyUnchangedAndItsEnd) {
  struct Case {
    const char* name;
    std::string body;
    std::string written;
  };
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  const std::string jpeg_like("\xFF\xD8\x00\x01\x00\xFF\xD9", 7);
  const Case cases[] = {
      {"catalogue", "<< /Type /Catalog /Pages 2 0 R >>", "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"},
      {"empty", "", "1 0 obj\n\nendobj\n"},
      {"bytes with zeros", jpeg_like, "1 0 obj\n" + jpeg_like + "\nendobj\n"},
  };
  for (const auto& c : cases) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::uint64_t> offsets;
    documents::append_pdf_object(pdf, offsets, 1, c.body);
    // The offset is where the object starts in the whole file, here just after the 9 bytes of the
    // header line.
    EXPECT_EQ(offsets, std::vector<std::uint64_t>{9}) << c.name;
    EXPECT_EQ(pdf.substr(9), c.written) << c.name;
  }
  std::string pdf;
  std::vector<std::uint64_t> offsets;
  documents::append_pdf_object(pdf, offsets, 1, "a");
  documents::append_pdf_object(pdf, offsets, 12, "b");
  // The first object takes 8 + 2 + 7 = 17 bytes, so the second starts at 17.
  EXPECT_EQ(offsets, (std::vector<std::uint64_t>{0, 17}));
  EXPECT_EQ(pdf.substr(17, 9), "12 0 obj\n");
}

TEST(PdfObjectsTest, PageSidesArePointsOfTheSinglePrecisionProduct) {
  struct Case {
    std::uint32_t pixels;
    const char* points;
  };
  // One pixel is 0.36 points: 2200 × 0.36 = 792.00, always written with two decimals.
  const Case cases[] = {{2200, "792.00"}, {1650, "594.00"}, {1237, "445.32"}, {1, "0.36"}, {0, "0.00"}, {320, "115.20"}};
  for (const auto& c : cases) EXPECT_EQ(documents::pdf_page_side(c.pixels), c.points) << c.pixels;
}

}  // namespace
}  // namespace zelt
