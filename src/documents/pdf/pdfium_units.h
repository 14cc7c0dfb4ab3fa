#pragma once
// The pages of a PDF as units through PDFium: each page's text, whether that
// text is too thin to stand for the page, and the "page:{}" reference for pages
// the front end should also look at as a picture (little text, an image, or
// many drawn shapes).
#include <cstdint>
#include <filesystem>
#include <optional>

#include "documents/pdf/pdfium_api.h"
#include "documents/units/doc_units.h"

namespace zelt::documents {

// A page whose trimmed text is shorter than this many UTF-8 bytes is low-text.
inline constexpr std::size_t kLowTextBytes = 64;
// The census marks a page after one image or this many vector objects.
inline constexpr unsigned kVectorsForPicture = 60;
// Forms are opened while the nesting depth is at most this.
inline constexpr int kDeepestOpenedForm = 3;

struct PageObjectCounts {
  unsigned images = 0;
  unsigned vectors = 0;
};

// Raises the counters for one object: paths and shadings are vectors, images
// images, and a form's contents are counted (depth + 1) while depth is at most 3.
void count_page_objects(const pdfium::Api& api, pdfium::FPDF_PAGEOBJECT object, PageObjectCounts& counts,
                        int depth);

// With PDFium bound and initialised (the caller holds the gate). Throws
// AppError Other "Failed to load PDF: {}" and "Page {} unavailable: {}".
DocUnits read_pdfium_units(const pdfium::Api& api, const std::filesystem::path& file,
                           std::optional<std::uint32_t> unit_start, std::optional<std::uint32_t> unit_end);

}  // namespace zelt::documents
