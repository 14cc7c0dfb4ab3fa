#pragma once
// One PDF page drawn by PDFium (bound, the caller holding the gate) into a
// bitmap exactly the asked width wide, its height following the page's
// proportions. The bitmap is filled white first, since PDFium leaves a page's
// background transparent, and drawn with PDFium's default settings.
#include <cstdint>

#include "documents/pdf/pdfium_api.h"
#include "imaging/image.h"

namespace zelt::documents {

// The bitmap's height: width × page height ÷ page width to the nearest pixel,
// at least 1. The page sides are positive and finite.
double render_height(std::uint32_t width, double page_width, double page_height);

// An 8-bit RGBA picture of the page. Throws AppError Other "Render failed:
// the page has no size" (a side that is not a positive finite number),
// "Render failed: page too large to render ({w} × {h} pixels)" (a bitmap over
// the 512 MiB of the decoders' budget, such as a narrow page's tens of
// millions of rows), "Render failed: no pixels to draw at a width of 0" and
// "Render failed: {}" when PDFium refuses the bitmap.
imaging::Image render_pdfium_page(const pdfium::Api& api, pdfium::FPDF_PAGE page, std::uint32_t width);

}  // namespace zelt::documents
