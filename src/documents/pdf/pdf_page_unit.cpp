/*
 * Builds the parts of a PDF answer: the frame with the page total, a page's unit and its picture
 * reference.
 */
#include "documents/pdf/pdf_page_unit.h"

#include <fmt/format.h>

#include "core/utf8_text.h"
#include "documents/pdf/pdfium_units.h"

namespace zelt::documents {

DocUnit pdf_page_unit(std::uint32_t page, std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  // The size counts UTF-8 bytes, not letters: 32 two-byte letters make 64.
  return DocUnit{page, fmt::format("Page {}", page), std::string(trimmed), trimmed.size() < kLowTextBytes, {}};
}

std::string page_image_ref(std::uint32_t page) { return fmt::format("page:{}", page); }

DocUnits empty_pdf_units(std::uint32_t total) { return DocUnits{"pdf", "page", total, {}}; }

}  // namespace zelt::documents
