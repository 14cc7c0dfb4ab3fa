/*
 * Reads a JPEG in memory only as far as its header and copies out the frame size, component count
 * and EXIF data. The public function owns the libjpeg state, and the helper makes the calls that
 * may jump back on an error. The helper then returns false, and the caller throws the stored
 * message.
 */
#include "imaging/jpeg_header.h"

#include <cstdio>
// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>

#include "imaging/image.h"
#include "imaging/jpeg_errors.h"

namespace zelt::imaging {

namespace {

constexpr std::string_view kExifMark{"Exif\0\0", 6};

bool read_header(jpeg_decompress_struct& info, JpegErrors& errors, std::string_view bytes, JpegHeader& out) {
  if (setjmp(errors.jump)) return false;
  jpeg_create_decompress(&info);
  // libjpeg drops APP1 contents unless saving is requested before the header is read; 0xFFFF
  // admits a segment of full length.
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  out.width = info.image_width;
  out.height = info.image_height;
  out.components = info.num_components;
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
    const std::string_view data(reinterpret_cast<const char*>(m->data), m->data_length);
    if (m->marker == JPEG_APP0 + 1 && data.substr(0, kExifMark.size()) == kExifMark) {
      out.exif = std::string(data.substr(kExifMark.size()));
      break;
    }
  }
  return true;
}

}  // namespace

JpegHeader read_jpeg_header(std::string_view bytes) {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  info.err = install_jpeg_errors(errors);
  // Releases the decompressor on both the return and the throw.
  struct Destroy {
    jpeg_decompress_struct& info;
    ~Destroy() { jpeg_destroy_decompress(&info); }
  } destroy{info};
  JpegHeader out;
  if (!read_header(info, errors, bytes, out)) throw ImageError(errors.message);
  return out;
}

}  // namespace zelt::imaging
