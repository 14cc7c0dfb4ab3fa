#pragma once
// What both PDF readers make of one page: "Page {}", the text trimmed of
// Unicode white space, and low-text when under 64 bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "documents/units/doc_units.h"

namespace zelt::documents {

DocUnit pdf_page_unit(std::uint32_t page, std::string_view text);
// The reference through which the front end fetches the page as a picture.
std::string page_image_ref(std::uint32_t page);
DocUnits empty_pdf_units(std::uint32_t total);

}  // namespace zelt::documents
