/*
 * Draws a page straight into the memory of the image it returns. The page's sides and the
 * resulting pixel count are checked before that memory is allocated; PDFium then paints through a
 * bitmap that only borrows the pixels, and the colour order is changed in place at the end.
 */
#include "documents/pdf/pdfium_page_render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "core/error.h"
#include "imaging/pixel_budget.h"

namespace zelt::documents {

namespace {

constexpr std::uint64_t kBytesPerPixel = 4;

struct BitmapCloser {
  const pdfium::Api* api;
  void operator()(pdfium::FPDF_BITMAP bitmap) const { api->FPDFBitmap_Destroy(bitmap); }
};

// PDFium writes blue, green, red, alpha; the encoders read red first.
void bgra_to_rgba(imaging::Image& image) {
  // Swaps the first and third byte of each pixel: 10, 20, 30, 255 becomes 30, 20, 10, 255.
  std::uint8_t* p = image.pixels.data();
  for (std::size_t i = 0, n = image.pixels.size() / 4; i < n; ++i, p += 4) std::swap(p[0], p[2]);
}

}  // namespace

// A 612 by 792 page at width 1000 gives 1294.1, so 1294 rows; a 10000 by 1 page at width 100 gives
// 0.01, which rounds to 0 and is raised to 1.
double render_height(std::uint32_t width, double page_width, double page_height) {
  return std::max(1.0, std::round(width * page_height / page_width));
}

imaging::Image render_pdfium_page(const pdfium::Api& api, pdfium::FPDF_PAGE page, std::uint32_t width) {
  const double page_width = api.FPDF_GetPageWidthF(page);
  const double page_height = api.FPDF_GetPageHeightF(page);
  if (!std::isfinite(page_width) || !std::isfinite(page_height) || page_width <= 0 || page_height <= 0)
    throw AppError::other("Render failed: the page has no size");
  if (width == 0) throw AppError::other("Render failed: no pixels to draw at a width of 0");
  const double height = render_height(width, page_width, page_height);
  // Compared as a real number first: the height of a hostile page may not fit any integer.
  if (height > static_cast<double>(imaging::kMaxDecodedBytes) ||
      !imaging::within_pixel_budget(width, static_cast<std::uint64_t>(height), kBytesPerPixel))
    throw AppError::other(fmt::format("Render failed: page too large to render ({} × {:.0f} pixels)", width, height));

  imaging::Image image;
  imaging::allocate_pixels(image, width, static_cast<std::uint32_t>(height), 4, 8);
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  // Given an outside buffer, PDFium does not free it with the bitmap; image must keep its pixels
  // in place until the bitmap is gone.
  std::unique_ptr<std::remove_pointer_t<pdfium::FPDF_BITMAP>, BitmapCloser> bitmap(
      api.FPDFBitmap_CreateEx(w, h, pdfium::FPDFBitmap_BGRA, image.pixels.data(), static_cast<int>(image.row_bytes())),
      BitmapCloser{&api});
  if (!bitmap) throw AppError::other("Render failed: PDFium could not make the bitmap");
  api.FPDFBitmap_FillRect(bitmap.get(), 0, 0, w, h, 0xFFFFFFFF);
  // The last two zeros mean no rotation and no flags: without FPDF_ANNOT annotations are not
  // drawn, and without FPDF_REVERSE_BYTE_ORDER blue comes first, hence the swap below.
  api.FPDF_RenderPageBitmap(bitmap.get(), page, 0, 0, w, h, 0, 0);
  bitmap.reset();
  bgra_to_rgba(image);
  return image;
}

}  // namespace zelt::documents
