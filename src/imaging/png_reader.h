#pragma once
// The libpng read set-up both PNG readers share (the decoder and the EXIF
// reader): the bytes in memory, libpng's error text kept for the caller,
// warnings dropped. libpng reports errors by a long jump to the caller's
// setjmp, so nothing between may need a destructor.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace zelt::imaging {

struct PngSource {
  std::string_view bytes;
  std::size_t at = 0;
  char error[256] = "";
};

// Owns libpng's two read structures.
struct PngReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Creates the structures reading from `source`; false when libpng could not start.
inline bool start_png_read(PngReadStructs& s, PngSource& source) {
  auto on_error = [](png_structp png, png_const_charp message) {
    auto* from = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(from->error, sizeof from->error, "%s", message);
    png_longjmp(png, 1);
  };
  auto on_warning = [](png_structp, png_const_charp) {};
  auto on_read = [](png_structp png, png_bytep out, png_size_t size) {
    auto* from = static_cast<PngSource*>(png_get_io_ptr(png));
    if (size > from->bytes.size() - from->at) png_error(png, "unexpected end of PNG data");
    std::memcpy(out, from->bytes.data() + from->at, size);
    from->at += size;
  };
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_error, on_warning);
  if (!s.png) return false;
  s.info = png_create_info_struct(s.png);
  if (!s.info) return false;
  png_set_read_fn(s.png, &source, on_read);
  return true;
}

}  // namespace zelt::imaging
