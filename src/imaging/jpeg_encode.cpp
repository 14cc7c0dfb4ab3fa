/*
 * Encodes an Image into a string that serves as libjpeg's output buffer. encode_jpeg checks the
 * pixels and owns the string, the destination and the error manager; write_jpeg makes the libjpeg
 * calls under a setjmp, so a long jump skips no destructor. During the compression libjpeg calls
 * on_init once, on_full whenever the buffer runs out, and on_term at the end to cut the string to
 * the bytes written.
 */
#include "imaging/jpeg_encode.h"

#include <cstdio>
// libjpeg's headers need size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>

#include "imaging/jpeg_errors.h"

namespace zelt::imaging {

namespace {

constexpr std::size_t kFirstChunk = 64 * 1024;

// The output goes into a string that doubles when full.
struct StringDestination {
  // Must stay first: libjpeg holds a pointer to this member, and the callbacks cast it back to the
  // whole struct.
  jpeg_destination_mgr manager;
  std::string* out;
};

bool grow(std::string& out, std::size_t size) {
  try {
    out.resize(size);
    return true;
  } catch (...) {
    // An exception must not travel through libjpeg's C code, so it becomes false here and the
    // callers raise a libjpeg error instead.
    return false;
  }
}

void on_init(j_compress_ptr info) {
  auto* d = reinterpret_cast<StringDestination*>(info->dest);
  if (!grow(*d->out, kFirstChunk)) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
  d->manager.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data());
  d->manager.free_in_buffer = d->out->size();
}

boolean on_full(j_compress_ptr info) {
  auto* d = reinterpret_cast<StringDestination*>(info->dest);
  // The whole buffer counts as used, because libjpeg calls this only when it is full and
  // free_in_buffer need not be up to date.
  const std::size_t used = d->out->size();
  if (!grow(*d->out, used * 2)) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
  // The string may have moved while growing, so the pointer is taken anew. From 65,536 bytes it
  // grows to 131,072, and writing goes on at 65,536 with as many free.
  d->manager.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data()) + used;
  d->manager.free_in_buffer = d->out->size() - used;
  return TRUE;
}

void on_term(j_compress_ptr info) {
  auto* d = reinterpret_cast<StringDestination*>(info->dest);
  // Drops the unwritten tail: 131,072 bytes with 31,072 free leave a file of 100,000.
  d->out->resize(d->out->size() - d->manager.free_in_buffer);
}

bool write_jpeg(jpeg_compress_struct& info, JpegErrors& errors, StringDestination& destination, const Image& image,
                JpegSettings settings) {
  if (setjmp(errors.jump)) return false;
  jpeg_create_compress(&info);
  info.dest = &destination.manager;
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = image.channels;
  info.in_color_space = image.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Needs in_color_space set, and resets quality and sampling, so both are chosen after it.
  jpeg_set_defaults(&info);
  // TRUE holds the quantisation values to 255, as baseline JPEG requires.
  jpeg_set_quality(&info, settings.quality, TRUE);
  info.optimize_coding = FALSE;
  // The defaults sample luma 2 by 2 against chroma 1 by 1, which is 4:2:0. Lowering luma to 1 by 1
  // gives every component full resolution. Grey has no chroma to choose for.
  if (image.channels == 3 && settings.chroma == ChromaSampling::Full) {
    info.comp_info[0].h_samp_factor = 1;
    info.comp_info[0].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  const std::size_t row_bytes = image.row_bytes();
  while (info.next_scanline < info.image_height) {
    // libjpeg only reads the rows; its interface is not const.
    JSAMPROW row = const_cast<JSAMPLE*>(image.pixels.data() + info.next_scanline * row_bytes);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace

std::string encode_jpeg(const Image& image, JpegSettings settings) {
  if (image.bit_depth != 8 || (image.channels != 1 && image.channels != 3))
    throw ImageError("JPEG needs 8-bit grey or RGB pixels");
  // The row loop relies on this and would otherwise read past the end of the vector. Surplus bytes
  // are ignored.
  if (image.pixels.size() < image.row_bytes() * image.height) throw ImageError("fewer pixels than the picture's size");
  std::string out;
  StringDestination destination{{}, &out};
  destination.manager.init_destination = on_init;
  destination.manager.empty_output_buffer = on_full;
  destination.manager.term_destination = on_term;
  jpeg_compress_struct info{};
  JpegErrors errors;
  info.err = install_jpeg_errors(errors);
  struct Destroy {
    jpeg_compress_struct& info;
    ~Destroy() { jpeg_destroy_compress(&info); }
  } destroy{info};
  // A partly written string is dropped with the throw.
  if (!write_jpeg(info, errors, destination, image, settings)) throw ImageError(errors.message);
  return out;
}

}  // namespace zelt::imaging
