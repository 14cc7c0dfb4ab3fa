#pragma once
// The printed tall page is made with room to spare below the document (so
// that WebKit keeps it on one page); the crop makes it exactly as tall as the
// document, measured from its top, so no cut of the re-pagination stretches.
#include <string>
#include <string_view>

namespace zelt::pdf_export {

// The PDF with its first page's MediaBox lowered to `height` points from its
// top (nothing changes when the page is not taller). Throws std::exception
// from the object model.
std::string crop_first_page_from_top(std::string_view pdf_bytes, double height);

}  // namespace zelt::pdf_export
