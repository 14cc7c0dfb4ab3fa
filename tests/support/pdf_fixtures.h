#pragma once
// The PDF documents the reader tests share, made once per test binary in a
// temporary folder and checked with `qpdf --check`, and the PDFium access a
// test reads them with.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/config.h"
#include "core/log.h"
#include "documents/pdf/pdfium_access.h"
#include "support/pdf_builder.h"
#include "support/test_core.h"

namespace zelt::testing {

struct PdfFixtures {
  TempDir dir;
  std::filesystem::path text_63, text_64;              // one page each
  std::filesystem::path paths_59, paths_60, paths_60_in_form;
  std::filesystem::path one_image, image_depth_4, image_depth_5, scanned;
  std::filesystem::path ten_pages, no_pages, looping_tree, self_drawing, inflating;

  // Made on first use.
  static const PdfFixtures& get();
};

// The page text of page `p` of the ten-page document (page 9 is a scan).
std::string ten_page_text(int p);

// The folder of the build's PDFium copy, and whether the build fetched it.
std::filesystem::path build_pdfium_dir();
bool pdfium_fetched();

// A gate, folder cell, search and log of a test's own: PDFium from `folders`,
// else the system library `system_library`.
struct TestPdfium {
  explicit TestPdfium(std::vector<std::filesystem::path> folders,
                      std::string system_library = "libpdfium-missing-for-tests.so");
  documents::PdfiumGate gate;
  documents::PdfiumFolderCell cell;
  PdfiumConfig config;
  Logger log;
  std::shared_ptr<CaptureSink> lines;
  documents::PdfiumAccess access{gate, cell, config, log};
};

}  // namespace zelt::testing

// PDFium must be there when the build fetched it; a build without the fetch
// skips the tests that need it.
#define ZELT_REQUIRE_PDFIUM()                                                                  \
  do {                                                                                         \
    if (!std::filesystem::exists(::zelt::testing::build_pdfium_dir() / "libpdfium.so")) {      \
      if (::zelt::testing::pdfium_fetched()) FAIL() << "PDFium missing from " << ::zelt::testing::build_pdfium_dir(); \
      GTEST_SKIP() << "PDFium was not fetched in this build";                                   \
    }                                                                                          \
  } while (0)
