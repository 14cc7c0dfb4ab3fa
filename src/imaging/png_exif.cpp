// The eXIf chunk of a PNG, as libpng reads it with the header chunks (an eXIf
// chunk placed after the image data is not looked for).
#include <png.h>

#include <csetjmp>

#include "imaging/exif_block.h"
#include "imaging/png_reader.h"

namespace zelt::imaging {

namespace {

bool read_exif(png_structp png, png_infop info, png_bytep& exif, png_uint_32& size) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  return png_get_eXIf_1(png, info, &size, &exif) != 0;
}

}  // namespace

std::optional<std::string> png_exif_block(std::string_view bytes) {
  PngSource source{bytes};
  PngReadStructs s;
  if (!start_png_read(s, source)) return std::nullopt;
  png_bytep exif = nullptr;
  png_uint_32 size = 0;
  if (!read_exif(s.png, s.info, exif, size) || !exif) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(exif), size);
}

}  // namespace zelt::imaging
