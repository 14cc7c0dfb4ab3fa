/*
 * Encodes a picture as PNG bytes in a string. The public function checks the layout and the amount
 * of pixel data, then sets up the libpng structures, the callbacks and a table of row pointers.
 * The helper makes the writing calls under a setjmp. The sink carries both the growing output and
 * the error text, so a failure inside libpng or a callback comes back as false and is thrown as an
 * ImageError.
 */
#include "imaging/png_encode.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <vector>

namespace zelt::imaging {

namespace {

// libpng reports errors by a long jump back to the writer; nothing between
// may need a destructor.
struct PngSink {
  std::string* out;
  char error[256] = "";
};

void on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  // Copies the text before the jump, cut to fit the buffer.
  std::snprintf(sink->error, sizeof sink->error, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  // An exception must not travel through libpng's C frames, and a jump out of the handler would
  // skip the exception's clean-up. The flag lets the handler finish before png_error jumps.
  bool grown = true;
  try {
    sink->out->append(reinterpret_cast<const char*>(data), size);
  } catch (...) {
    grown = false;
  }
  if (!grown) png_error(png, "out of memory");
}

void on_flush(png_structp) {}

int color_type(int channels) {
  switch (channels) {
    case 1: return PNG_COLOR_TYPE_GRAY;
    case 2: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 3: return PNG_COLOR_TYPE_RGB;
    // Reached with 4 channels only, as the caller refuses counts outside 1 to 4.
    default: return PNG_COLOR_TYPE_RGB_ALPHA;
  }
}

bool write_png(png_structp png, png_infop info, const Image& image, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, image.width, image.height, image.bit_depth, color_type(image.channels), PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_write_info(png, info);
  if (image.bit_depth == 16 && std::endian::native == std::endian::little) png_set_swap(png);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return true;
}

struct WriteStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // `info` is still null when its creation failed, and then only the write structure is released.
  ~WriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

}  // namespace

std::string encode_png_image(const Image& image) {
  if (image.channels < 1 || image.channels > 4 || (image.bit_depth != 8 && image.bit_depth != 16))
    throw ImageError("unsupported pixel layout");
  // The row pointers below span the full height, so a shorter buffer would be read past its end.
  if (image.pixels.size() < image.row_bytes() * image.height) throw ImageError("fewer pixels than the picture's size");
  std::string out;
  PngSink sink{&out};
  WriteStructs s;
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
  if (!s.png) throw ImageError("libpng could not start");
  s.info = png_create_info_struct(s.png);
  if (!s.info) throw ImageError("libpng could not start");
  png_set_write_fn(s.png, &sink, on_write, on_flush);
  // A zero width leaves the table empty; libpng rejects such a size in the header call, before the
  // rows are used.
  std::vector<png_bytep> rows(image.width ? image.height : 0);
  // libpng only reads the rows; its interface is not const.
  auto* pixels = const_cast<std::uint8_t*>(image.pixels.data());
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels + y * image.row_bytes();
  if (!write_png(s.png, s.info, image, rows)) throw ImageError(sink.error);
  return out;
}

}  // namespace zelt::imaging
