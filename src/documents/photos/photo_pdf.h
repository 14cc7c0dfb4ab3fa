#pragma once
// The photo document: staged pages written as one PDF 1.4 file, laid out byte
// by byte (the header, the catalogue and page tree, three objects a page, the
// cross-reference table and the trailer), built in memory and written in one
// piece at the end. Blocking work.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "documents/photos/photo_page.h"

namespace zelt::documents {

struct PhotoPageSource {
  std::filesystem::path path;
  int rotation = 0;  // 0, 90, 180 or 270, checked by the caller
};

struct AssembledPdf {
  std::uint64_t page_count = 0;
  std::uint64_t file_size = 0;
};

Json to_json(const AssembledPdf& assembled);

// A page side in PDF points: the pixels as a 32-bit float times the float
// nearest 0.36, printed with two decimals from the float's exact value
// (2200 gives "792.00", 1237 gives "445.32").
std::string pdf_page_side(std::uint32_t pixels);

// The whole file for these pages, in their order.
std::string build_photo_pdf(const std::vector<PreparedPage>& pages);

// Prepares every page before anything is written, creates the output's
// folders (a failure there is left to the write) and writes the file,
// creating or truncating it. Throws what prepare_photo_page throws, or Io.
AssembledPdf write_photo_pdf(const std::vector<PhotoPageSource>& pages, const std::filesystem::path& output);

}  // namespace zelt::documents
