/*
 * Draws one PDF page and encodes it as PNG inside the page callback, so the page is still open
 * while its pixels are read.
 */
#include "documents/images/render_pdf_page.h"

#include <fmt/format.h>

#include "core/base64.h"
#include "core/error.h"
#include "documents/pdf/pdfium_page_render.h"
#include "documents/pdf/pdfium_page_use.h"
#include "imaging/png_encode.h"

namespace zelt::documents {

PageRender render_pdf_page(PdfiumAccess& pdfium, const std::optional<std::filesystem::path>& resource_dir,
                           const std::filesystem::path& file, std::uint32_t page, std::uint32_t width) {
  // Pages 0 and 1 both give index 0; plain subtraction would wrap 0 to 4294967295. The number as
  // given is passed on separately for the messages.
  const std::uint64_t index = page == 0 ? 0 : page - 1;
  return with_pdfium_page(pdfium, resource_dir, file, index, page, [&](const pdfium::Api& api, pdfium::FPDF_PAGE p) {
    const imaging::Image image = render_pdfium_page(api, p, width);
    std::string png;
    try {
      png = imaging::encode_png_image(image);
    } catch (const imaging::ImageError& e) {
      throw AppError::other(fmt::format("PNG encode failed: {}", e.what()));
    }
    return PageRender{base64_encode(png), image.width, image.height};
  });
}

}  // namespace zelt::documents
