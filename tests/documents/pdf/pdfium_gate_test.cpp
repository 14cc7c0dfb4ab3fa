/*
 * Throws exceptions inside the PDFium gate and then reads a PDF through the same TestPdfium, to
 * see which of them spoil later reads. An AppError leaves reading possible, while another
 * exception makes each following read fail with the poison message.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/error.h"
#include "documents/pdf/read_pdf_units.h"
#include "support/pdf_fixtures.h"

namespace zelt {
namespace {

// Gives "read" on success, else the AppError's message; an exception of another type passes
// through and fails the test.
std::string read_error(documents::PdfiumAccess& access) {
  try {
    documents::read_pdf_units(access, std::nullopt, testing::PdfFixtures::get().text_64, std::nullopt, std::nullopt);
  } catch (const AppError& e) {
    return e.message();
  }
  return "read";
}

TEST(PdfiumGateTest, AnAppErrorLeavesTheGateUsable) {
  testing::TempDir empty;
  testing::TestPdfium pdfium({empty.path()});
  EXPECT_THROW(pdfium.gate.run([]() -> int { throw AppError::other("ordinary failure"); }), AppError);
  EXPECT_EQ(read_error(pdfium.access), "read");
}

TEST(PdfiumGateTest, AHolderEndingByAnotherExceptionPoisonsTheGateWithoutFallback) {
  testing::TempDir empty;
  // Without a library, a usable gate would fall back to the object model.
  testing::TestPdfium pdfium({empty.path()});
  EXPECT_THROW(pdfium.gate.run([]() -> int { throw std::runtime_error("fault under the gate"); }),
               std::runtime_error);
  EXPECT_EQ(read_error(pdfium.access), "pdfium gate poisoned");
  EXPECT_EQ(read_error(pdfium.access), "pdfium gate poisoned");
  // The poison stays with the gate it happened in: a second TestPdfium still reads.
  testing::TestPdfium other({empty.path()});
  EXPECT_EQ(read_error(other.access), "read");
}

}  // namespace
}  // namespace zelt
