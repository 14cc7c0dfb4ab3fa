/*
 * Produces photo files as byte strings, with EXIF data placed where each format expects it.
 * exif_tiff makes the bare TIFF block; the JPEG and PNG functions splice it into an encoded
 * picture, the WebP function rebuilds the container around the encoded chunk, and heic_file has
 * libheif write the file from pixels. The block travels without its "Exif\0\0" prefix, which the
 * JPEG and HEIC functions put back and the PNG and WebP ones do without.
 */
#include "support/photo_fixtures.h"

#include <libexif/exif-data.h>
#include <libheif/heif.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "support/picture_fixtures.h"
#include "sync/zip_fixtures.h"

namespace zelt::testing {

namespace {

// Used for both the block's header and the orientation stored in it; a mismatch would make readers
// swap that value's bytes.
constexpr ExifByteOrder kOrder = EXIF_BYTE_ORDER_INTEL;

void put_be32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void put_le32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift <= 24; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Writes the low three bytes, lowest first: 639 (0x27F) becomes 7F 02 00.
void put_le24(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift <= 16; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The returned pointer is borrowed: the entry lives as long as its directory in `data`, which must
// not be released while the caller fills it.
ExifEntry* add_entry(ExifData* data, ExifIfd ifd) {
  ExifEntry* entry = exif_entry_new();
  exif_content_add_entry(data->ifd[ifd], entry);
  exif_entry_unref(entry);  // the directory holds it now
  return entry;
}

void check(heif_error e, const char* what) {
  if (e.code != heif_error_Ok) throw std::runtime_error(std::string(what) + ": " + e.message);
}

}  // namespace

std::string exif_tiff(const ExifFields& fields) {
  std::unique_ptr<ExifData, decltype(&exif_data_unref)> data(exif_data_new(), exif_data_unref);
  exif_data_set_byte_order(data.get(), kOrder);
  if (fields.orientation) {
    ExifEntry* e = add_entry(data.get(), EXIF_IFD_0);
    // Needs the entry to be in its directory already, since it looks up the byte order through the
    // parent; it also allocates the data written next.
    exif_entry_initialize(e, EXIF_TAG_ORIENTATION);
    exif_set_short(e->data, kOrder, *fields.orientation);
  }
  if (fields.date_time_original) {
    ExifEntry* e = add_entry(data.get(), EXIF_IFD_EXIF);
    const std::string& text = *fields.date_time_original;
    e->tag = EXIF_TAG_DATE_TIME_ORIGINAL;
    e->format = EXIF_FORMAT_ASCII;
    // ASCII values count their terminator: the 19 characters of "2023:05:01 12:34:56" give 20
    // components, and calloc leaves the last byte zero.
    e->components = text.size() + 1;
    e->size = static_cast<unsigned int>(text.size() + 1);
    e->data = static_cast<unsigned char*>(std::calloc(1, e->size));
    std::memcpy(e->data, text.data(), text.size());
  }
  unsigned char* out = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data.get(), &out, &size);
  if (!out || size < 6) throw std::runtime_error("EXIF fixture not written");
  std::string block(reinterpret_cast<const char*>(out) + 6, size - 6);  // past "Exif\0\0"
  std::free(out);
  return block;
}

std::string jpeg_with_exif(const imaging::Image& image, const std::string& tiff, int quality) {
  const std::string plain = jpeg_file(image, quality);
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  std::string app1 = "\xFF\xE1";
  // The segment length is big-endian and counts its own two bytes: a payload of 300 gives 302,
  // stored as 01 2E.
  app1.push_back(static_cast<char>(((payload.size() + 2) >> 8) & 0xFF));
  app1.push_back(static_cast<char>((payload.size() + 2) & 0xFF));
  app1 += payload;
  // After SOI and the JFIF marker.
  const std::size_t app0 = 4 + ((static_cast<unsigned char>(plain[4]) << 8) | static_cast<unsigned char>(plain[5]));
  // The length in bytes 4 and 5 counts from byte 4 on, so a length of 16 puts the cut at 4 + 16 =
  // 20.
  return plain.substr(0, app0) + app1 + plain.substr(app0);
}

std::string png_with_exif(const imaging::Image& image, const std::string& tiff) {
  const std::string plain = png_file(image);
  std::string chunk;
  put_be32(chunk, static_cast<std::uint32_t>(tiff.size()));
  const std::string body = "eXIf" + tiff;
  chunk += body;
  // The checksum covers type and data but not the length before them.
  put_be32(chunk, sync::testing_zip::crc32_of(body));
  const std::size_t after_header = 8 + 25;  // signature, then IHDR's 13 bytes with length, type and checksum
  return plain.substr(0, after_header) + chunk + plain.substr(after_header);
}

std::string webp_with_exif(const imaging::Image& image, const std::string& tiff) {
  const std::string plain = webp_file(image);
  std::string chunks = "VP8X";
  put_le32(chunks, 10);
  chunks.push_back(static_cast<char>(0x08));  // EXIF present
  chunks.append(3, '\0');
  // The canvas size is stored minus one: a width of 640 is written as 639.
  put_le24(chunks, image.width - 1);
  put_le24(chunks, image.height - 1);
  chunks += plain.substr(12);  // the image's own chunk
  chunks += "EXIF";
  put_le32(chunks, static_cast<std::uint32_t>(tiff.size()));
  chunks += tiff;
  // RIFF chunks start at even offsets; the pad byte is left out of the chunk's own size but
  // counted in the total below.
  if (tiff.size() % 2) chunks.push_back('\0');
  std::string out = "RIFF";
  put_le32(out, static_cast<std::uint32_t>(4 + chunks.size()));
  return out + "WEBP" + chunks;
}

std::string heic_file(const imaging::Image& rgb, int orientation, const std::optional<std::string>& tiff) {
  std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
  heif_encoder* raw_encoder = nullptr;
  check(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &raw_encoder), "no HEVC encoder");
  std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(raw_encoder, heif_encoder_release);
  heif_encoder_set_lossy_quality(encoder.get(), 90);
  heif_image* raw_image = nullptr;
  const auto w = static_cast<int>(rgb.width), h = static_cast<int>(rgb.height);
  check(heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &raw_image), "image");
  std::unique_ptr<heif_image, decltype(&heif_image_release)> image(raw_image, heif_image_release);
  check(heif_image_add_plane(image.get(), heif_channel_interleaved, w, h, 8), "plane");
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  // Copies row by row because libheif may pad its rows, making `stride` larger than the picture's
  // row_bytes().
  for (int y = 0; y < h; ++y)
    std::memcpy(plane + static_cast<std::size_t>(y) * stride, rgb.pixels.data() + y * rgb.row_bytes(), rgb.row_bytes());
  std::unique_ptr<heif_encoding_options, decltype(&heif_encoding_options_free)> options(heif_encoding_options_alloc(),
                                                                                        heif_encoding_options_free);
  options->image_orientation = static_cast<heif_orientation>(orientation);
  heif_image_handle* raw_handle = nullptr;
  check(heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), &raw_handle), "encode");
  std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(raw_handle, heif_image_handle_release);
  if (tiff) {
    const std::string block = std::string("Exif\0\0", 6) + *tiff;
    check(heif_context_add_exif_metadata(context.get(), handle.get(), block.data(), static_cast<int>(block.size())),
          "exif");
  }
  std::string out;
  // The callback appends what libheif hands it to `out`, reached through the last argument of
  // heif_context_write.
  heif_writer writer{1, [](heif_context*, const void* data, std::size_t size, void* to) {
                       static_cast<std::string*>(to)->append(static_cast<const char*>(data), size);
                       return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
                     }};
  check(heif_context_write(context.get(), &writer, &out), "write");
  return out;
}

imaging::Image halves_image(std::uint32_t width, std::uint32_t height) {
  imaging::Image image;
  image.width = width;
  image.height = height;
  image.channels = 3;
  image.bit_depth = 8;
  image.pixels.resize(image.row_bytes() * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
      // An odd width gives the spare column to blue: 5 / 2 is 2, so columns 0 and 1 are red.
      const bool left = x < width / 2;
      p[0] = left ? 230 : 20;
      p[1] = 20;
      p[2] = left ? 20 : 230;
    }
  return image;
}

}  // namespace zelt::testing
