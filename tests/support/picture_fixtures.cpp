/*
 * Makes test pictures in memory, as raw pixels and as encoded files. pattern_image and noise_image
 * fill a blank image with reproducible samples, and the PNG, JPEG and WebP functions pass an image
 * to an encoder and return the bytes. Other functions assemble awkward files by hand, such as a
 * PNG whose header claims whatever size is asked and a JPEG lengthened with repeated scans.
 * pixel_at reads one pixel back as RGBA.
 */
#include "support/picture_fixtures.h"

#include <cstdio>
// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>
#include <webp/encode.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

#include "imaging/jpeg_encode.h"
#include "imaging/png_encode.h"
#include "imaging/rgba8.h"
#include "sync/zip_fixtures.h"

namespace zelt::testing {

namespace {

// `at` is a byte offset. A 16-bit sample is stored in the machine's own byte order, through memcpy
// because the byte buffer promises no alignment for a direct store.
void put_sample(imaging::Image& image, std::size_t at, unsigned value) {
  if (image.bit_depth == 8) {
    image.pixels[at] = static_cast<std::uint8_t>(value);
  } else {
    const auto v = static_cast<std::uint16_t>(value);
    std::memcpy(&image.pixels[at], &v, 2);
  }
}

imaging::Image blank(std::uint32_t width, std::uint32_t height, int channels, int bit_depth) {
  imaging::Image image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.bit_depth = bit_depth;
  image.pixels.assign(image.row_bytes() * height, 0);
  return image;
}

void put_be32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// `type` must have four characters. The length counts `data` alone, while the checksum takes in
// the type too.
void put_chunk(std::string& out, const char* type, const std::string& data) {
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  // PNG's chunk checksum is the same CRC-32 as zip's.
  put_be32(out, sync::testing_zip::crc32_of(body));
}

}  // namespace

imaging::Image pattern_image(std::uint32_t width, std::uint32_t height, int channels, int bit_depth) {
  imaging::Image image = blank(width, height, channels, bit_depth);
  const unsigned top = bit_depth == 8 ? 255 : 65535;
  const std::size_t step = bit_depth / 8;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * image.bytes_per_pixel();
      const bool alpha = image.has_alpha();
      const int colours = alpha ? channels - 1 : channels;
      for (int c = 0; c < colours; ++c) {
        // top / 255 is 1 or 257, so 8-bit values stretch over the whole 16-bit range (255 * 257 =
        // 65535). At x = 1, y = 2, c = 1 the sum is 14 + 6 + 40 = 60, stored as 60 or 15420.
        const unsigned v = ((x * (c + 1) * 7 + y * 3 + c * 40) % 256) * (top / 255);
        put_sample(image, at + c * step, v);
      }
      if (alpha) put_sample(image, at + colours * step, (x < width / 2 && y < height / 2) ? 0 : top);
    }
  return image;
}

imaging::Image noise_image(std::uint32_t width, std::uint32_t height, int channels, unsigned seed) {
  imaging::Image image = blank(width, height, channels, 8);
  std::mt19937 random(seed);
  for (auto& byte : image.pixels) byte = static_cast<std::uint8_t>(random());
  // Overwrites the random alpha bytes: the left half becomes fully transparent, the rest opaque,
  // and the colours under both stay noise.
  if (image.has_alpha())
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x)
        image.pixels[(static_cast<std::size_t>(y) * width + x) * channels + channels - 1] = x < width / 2 ? 0 : 255;
  return image;
}

std::string png_file(const imaging::Image& image) { return imaging::encode_png_image(image); }

std::string jpeg_file(const imaging::Image& image, int quality) {
  return imaging::encode_jpeg(image, imaging::JpegSettings{quality, imaging::ChromaSampling::Half});
}

std::string webp_file(const imaging::Image& image) {
  std::uint8_t* out = nullptr;
  const int stride = static_cast<int>(image.row_bytes());
  const auto w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  // Anything but four channels is read as three bytes a pixel, so the image must be 8-bit RGB or
  // RGBA.
  const std::size_t size = image.channels == 4 ? WebPEncodeLosslessRGBA(image.pixels.data(), w, h, stride, &out)
                                               : WebPEncodeLosslessRGB(image.pixels.data(), w, h, stride, &out);
  if (size == 0) throw std::runtime_error("WebP fixture not written");
  std::string bytes(reinterpret_cast<const char*>(out), size);
  WebPFree(out);
  return bytes;
}

std::string png_claiming_size(std::uint32_t width, std::uint32_t height) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put_be32(header, width);
  put_be32(header, height);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  put_chunk(out, "IHDR", header);
  // These bytes stay the same whatever size the header claims, so a huge claim still makes a tiny
  // file.
  put_chunk(out, "IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
  put_chunk(out, "IEND", "");
  return out;
}

std::string many_scans_jpeg(int scans) {
  const imaging::Image image = pattern_image(16, 16, 3);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(image.pixels.data() + info.next_scanline * image.row_bytes());
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // Taken before the compressor is destroyed; the buffer outlives it and is freed by hand after
  // the copy.
  const int written = info.num_scans;
  jpeg_destroy_compress(&info);
  std::string file(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);

  // The last scan runs from its start-of-scan marker to the end-of-image marker.
  const auto last = file.rfind("\xFF\xDA");
  const auto end = file.rfind("\xFF\xD9");
  const std::string scan = file.substr(last, end - last);
  std::string out = file.substr(0, end);
  // Repeats the last scan until the count is reached: with 10 written and 100 asked for, 90 copies
  // follow. Asking for no more than were written adds none.
  for (int i = written; i < scans; ++i) out += scan;
  out += "\xFF\xD9";
  return out;
}

std::string wmf_like_blob() {
  std::string blob("\xD7\xCD\xC6\x9A\x00\x00", 6);
  blob += std::string(40, '\x01');
  return blob;
}

// Turns the coordinates into a row-major pixel index: (3, 2) in a picture 10 wide is 23. Both must
// lie inside the picture.
Rgba pixel_at(const imaging::Image& image, std::uint32_t x, std::uint32_t y) {
  const auto p = imaging::rgba8_at(image, static_cast<std::size_t>(y) * image.width + x);
  return Rgba{p[0], p[1], p[2], p[3]};
}

}  // namespace zelt::testing
