/*
 * Decodes a HEIF file's primary image in stages: read the file, find the primary image, check its
 * size against the pixel budget, take the EXIF data, then decode and copy the pixels. Failures up
 * to finding the image are HeifReadError, later ones HeifDecodeError. Each libheif object is put
 * in a unique_ptr whose deleter releases it, so a throw at a later stage still frees it.
 */
#include "imaging/heif_decode.h"

#include <libheif/heif.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "imaging/pixel_budget.h"

namespace zelt::imaging {

namespace {

std::string trimmed(const char* text) {
  // A null message becomes an empty text.
  std::string_view s = text ? text : "";
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

// Reference counted in libheif; taken once for the process and kept.
void start_libheif() {
  // A static local is initialised once even when several threads arrive together.
  static const bool started = [] {
    heif_init(nullptr);
    return true;
  }();
  (void)started;
}

// libheif's own limit is on each side, the budget's on the pixel count: the
// longest side the budget lets through (a picture one pixel high) keeps
// libheif from refusing what the budget accepts, and the budget is checked on
// the primary image's size before decoding.
int libheif_side_limit() {
  // Three bytes per pixel is the smallest layout decoded here, so dividing by 3 gives the longest
  // side. The cap keeps the value within libheif's int parameter.
  return static_cast<int>(std::min<std::uint64_t>(kMaxDecodedBytes / 3, INT_MAX));
}

std::optional<std::string> exif_of(const heif_image_handle* handle) {
  heif_item_id id = 0;
  // There is room for one id, so only the first Exif block is considered.
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return std::nullopt;
  const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
  if (size < 4) return std::nullopt;
  std::vector<std::uint8_t> block(size);
  if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return std::nullopt;
  // The block's first four bytes are the big-endian offset of the TIFF header after them.
  const std::uint32_t offset = (std::uint32_t{block[0]} << 24) | (block[1] << 16) | (block[2] << 8) | block[3];
  // The size is at least 4 here, so the subtraction cannot wrap. With a size of 100 and an offset
  // of 6, the TIFF data starts at byte 10 and is 90 bytes long.
  if (offset > size - 4) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(block.data()) + 4 + offset, size - 4 - offset);
}

Image copy_pixels(const heif_image* decoded, int channels) {
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  // Tested before the casts below, which would turn a negative size into a huge one.
  if (!plane || width <= 0 || height <= 0) throw HeifDecodeError("libheif gave no pixels");
  Image image;
  allocate_pixels(image, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), channels, 8);
  // Copied row by row because libheif's stride may be longer than a row, while Image has no
  // padding.
  for (int y = 0; y < height; ++y)
    std::memcpy(image.pixels.data() + y * image.row_bytes(), plane + static_cast<std::size_t>(y) * stride,
                image.row_bytes());
  return image;
}

}  // namespace

HeifPhoto decode_heif_file(const std::filesystem::path& file) {
  start_libheif();
  const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
  if (!context) throw HeifReadError("libheif could not start");
  // Has to come before the read, which applies the limit.
  heif_context_set_maximum_image_size_limit(context.get(), libheif_side_limit());
  if (heif_error e = heif_context_read_from_file(context.get(), file.c_str(), nullptr); e.code != heif_error_Ok)
    throw HeifReadError(trimmed(e.message));
  heif_image_handle* raw_handle = nullptr;
  if (heif_error e = heif_context_get_primary_image_handle(context.get(), &raw_handle); e.code != heif_error_Ok)
    throw HeifReadError(trimmed(e.message));
  // Declared after the context, so it is released before it.
  const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(raw_handle,
                                                                                       heif_image_handle_release);
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  // Must agree with the chroma asked of heif_decode_image below: copy_pixels takes its row length
  // from this number.
  const int channels = alpha ? 4 : 3;
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  if (width <= 0 || height <= 0) throw HeifDecodeError("the primary image has no size");
  if (!within_pixel_budget(width, height, channels))
    throw HeifDecodeError(fmt::format("image too large ({} × {})", width, height));
  HeifPhoto photo;
  photo.exif = exif_of(handle.get());
  heif_image* raw_image = nullptr;
  const heif_error e = heif_decode_image(handle.get(), &raw_image, heif_colorspace_RGB,
                                         alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
  // Takes ownership before the error check, so the image is released on the failing path too.
  const std::unique_ptr<heif_image, decltype(&heif_image_release)> decoded(raw_image, heif_image_release);
  if (e.code != heif_error_Ok || !decoded) throw HeifDecodeError(trimmed(e.message));
  try {
    photo.image = copy_pixels(decoded.get(), channels);
  } catch (const HeifDecodeError&) {
    // HeifDecodeError is itself an ImageError, so it is caught first and passed on unchanged. The
    // next handler converts the plain ImageError of allocate_pixels, keeping the promise of only
    // two error types.
    throw;
  } catch (const ImageError& refused) {
    throw HeifDecodeError(refused.what());
  }
  return photo;
}

}  // namespace zelt::imaging
