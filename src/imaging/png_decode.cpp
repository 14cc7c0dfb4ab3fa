/*
 * Decodes a PNG in memory by having libpng convert the layout and write straight into the
 * picture's buffer. The outer function owns the source, the libpng structures and the target,
 * because the helper can be left by a jump. The conversions must be requested before the info
 * update, since the size and layout used for the allocation are read after it.
 */
#include "imaging/png_decode.h"

#include <bit>
#include <csetjmp>
#include <optional>
#include <string>

#include "imaging/pixel_budget.h"
#include "imaging/png_reader.h"

namespace zelt::imaging {

namespace {

struct PngTarget {
  Image image;
  std::vector<png_bytep> rows;
  std::optional<std::string> refusal;  // the budget's refusal, raised outside the jump's reach
};

// The libpng calls between the jump's landing and the end of the read; false
// when libpng failed (its text in the source) or the budget refused.
bool read_png(png_structp png, png_infop info, PngTarget& target) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const int color = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  // PNG stores 16-bit samples high byte first, while the picture holds them in the machine's
  // order.
  if (depth == 16 && std::endian::native == std::endian::little) png_set_swap(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int channels = png_get_channels(png, info);
  // Read again because the conversions may have changed it: 4-bit grey is 8-bit by now.
  const int bit_depth = png_get_bit_depth(png, info);
  try {
    allocate_pixels(target.image, width, height, channels, bit_depth);
  } catch (const ImageError& e) {
    target.refusal = e.what();
  }
  if (target.refusal) return false;
  target.rows.resize(height);
  // libpng writes through these pointers, so the pixel buffer must not be resized after this.
  for (png_uint_32 y = 0; y < height; ++y) target.rows[y] = target.image.pixels.data() + y * target.image.row_bytes();
  png_read_image(png, target.rows.data());
  // An error raised in the chunks after the image data still fails the whole decode.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

Image decode_png(std::string_view bytes) {
  PngSource source{bytes};
  PngReadStructs s;
  if (!start_png_read(s, source)) throw ImageError("libpng could not start");
  PngTarget target;
  if (!read_png(s.png, s.info, target)) throw ImageError(target.refusal ? *target.refusal : source.error);
  return std::move(target.image);
}

}  // namespace zelt::imaging
