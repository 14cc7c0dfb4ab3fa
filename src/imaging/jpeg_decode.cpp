/*
 * Decodes a JPEG in two layers, because libjpeg reports errors by a long jump that runs no
 * destructors. decode_jpeg owns every object that needs cleaning up, and read_jpeg does the
 * libjpeg calls and holds the setjmp. A false result means that either target.refusal or the error
 * manager's message says why.
 */
#include "imaging/jpeg_decode.h"

#include <cstdio>
// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <optional>
#include <string>
#include <vector>

#include "imaging/jpeg_errors.h"
#include "imaging/pixel_budget.h"

namespace zelt::imaging {

namespace {

void on_progress(j_common_ptr info) {
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  // Scan 1,000 still passes; the jump comes at scan 1,001.
  if (d->input_scan_number <= kMostJpegScans) return;
  // The cast works because the jpeg_error_mgr is the first member of JpegErrors.
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  std::snprintf(errors->message, sizeof errors->message, "the JPEG has more than %d scans", kMostJpegScans);
  std::longjmp(errors->jump, 1);
}

struct JpegTarget {
  Image image;
  std::vector<JSAMPLE> row;  // one output row as libjpeg gives it
  // Set when allocate_pixels refuses the size, a failure that does not pass through libjpeg's
  // error manager.
  std::optional<std::string> refusal;
};

// Adobe's CMYK is stored inverted: white is 255 in every channel.
void cmyk_row_to_rgb(const JSAMPLE* in, std::uint8_t* out, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
    const unsigned k = in[3];
    // Since the values are inverted, colour times black gives the light left: 128 with k = 128
    // gives 16384 / 255 = 64.
    out[0] = static_cast<std::uint8_t>(in[0] * k / 255);
    out[1] = static_cast<std::uint8_t>(in[1] * k / 255);
    out[2] = static_cast<std::uint8_t>(in[2] * k / 255);
  }
}

bool read_jpeg(jpeg_decompress_struct& info, JpegErrors& errors, jpeg_progress_mgr& progress, std::string_view bytes,
               JpegTarget& target) {
  // A libjpeg error in any call below lands here with its message already stored.
  if (setjmp(errors.jump)) return false;
  jpeg_create_decompress(&info);
  // Set after the creation, which clears everything but the error manager.
  info.progress = &progress;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
  // libjpeg turns YCCK into CMYK but neither of them into RGB, so that last step is done row by
  // row here.
  info.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
  // Fills in output_width, output_height and output_components, so the memory can be refused
  // before decompression starts.
  jpeg_calc_output_dimensions(&info);
  try {
    allocate_pixels(target.image, info.output_width, info.output_height, grey ? 1 : 3, 8);
    target.row.resize(static_cast<std::size_t>(info.output_width) * info.output_components);
  } catch (const ImageError& e) {
    target.refusal = e.what();
  }
  if (target.refusal) return false;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    // Worked out before the read, which advances output_scanline.
    std::uint8_t* out = target.image.pixels.data() + static_cast<std::size_t>(info.output_scanline) * target.image.row_bytes();
    // Grey and RGB rows go straight into the image. A CMYK row has 4 bytes per pixel against the
    // image's 3, so it goes through target.row.
    JSAMPROW rows[1] = {cmyk ? target.row.data() : out};
    jpeg_read_scanlines(&info, rows, 1);
    if (cmyk) cmyk_row_to_rgb(target.row.data(), out, info.output_width);
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

Image decode_jpeg(std::string_view bytes) {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  info.err = install_jpeg_errors(errors);
  jpeg_progress_mgr progress{};
  progress.progress_monitor = on_progress;
  JpegTarget target;
  // Runs on success and on a throw alike. With info zeroed above, it does nothing if creation
  // never got as far as setting up memory.
  struct Destroy {
    jpeg_decompress_struct& info;
    ~Destroy() { jpeg_destroy_decompress(&info); }
  } destroy{info};
  const bool read = read_jpeg(info, errors, progress, bytes, target);
  // The refusal goes first, as errors.message is empty in that case.
  if (!read) throw ImageError(target.refusal ? *target.refusal : errors.message);
  return std::move(target.image);
}

}  // namespace zelt::imaging
