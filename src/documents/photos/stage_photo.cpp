/*
 * Makes a page image and a thumbnail from one photo file. stage_photo checks the name, makes the
 * folder and picks a reader by extension; both readers return an UprightPhoto, so the scaling and
 * writing after them need not know the source format. Failures of reading and decoding are
 * reworded into AppError sentences on the way out.
 */
#include "documents/photos/stage_photo.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/files.h"
#include "documents/photos/fit_image_within.h"
#include "documents/photos/photo_jpeg.h"
#include "documents/photos/photo_metadata.h"
#include "imaging/decode_image.h"
#include "imaging/exif_block.h"
#include "imaging/extension_kind.h"
#include "imaging/heif_decode.h"
#include "imaging/orientation.h"

namespace zelt::documents {

namespace {

// A photo whose pixels are already turned; nothing after the readers may apply the orientation
// again.
struct UprightPhoto {
  imaging::Image image;
  PhotoMetadata metadata;
};

// Judged by the name alone: HEIC data in a file named .jpg goes to read_photo.
bool is_heif(const std::filesystem::path& src) {
  const std::string extension = imaging::lower_extension(src);
  return extension == "heic" || extension == "heif";
}

// libheif has already applied the file's own rotation and mirroring, which
// HEIF makes binding; its EXIF orientation would turn the photo a second time.
UprightPhoto read_heif_photo(const std::filesystem::path& src) {
  try {
    imaging::HeifPhoto heif = imaging::decode_heif_file(src);
    PhotoMetadata metadata = photo_metadata(heif.exif);
    metadata.orientation = 1;
    return {std::move(heif.image), std::move(metadata)};
  } catch (const imaging::HeifReadError& e) {
    throw AppError::other(fmt::format("HEIC conversion failed: {}", e.what()));
  } catch (const imaging::ImageError& e) {
    throw AppError::other(fmt::format("HEIC decode failed: {}", e.what()));
  }
}

UprightPhoto read_photo(const std::filesystem::path& src) {
  std::string bytes;
  try {
    bytes = read_file_or_throw(src);
  } catch (const AppError& e) {
    throw AppError::other(fmt::format("Could not read the photo: {}", e.message()));
  }
  // Looked up in the encoded bytes, since the orientation is needed as soon as the pixels are
  // decoded.
  PhotoMetadata metadata = photo_metadata(imaging::find_exif_block(bytes));
  try {
    const auto kind = imaging::image_kind_by_extension(src);
    // Thrown inside the try so that it leaves with the same "Could not read the photo" opening as
    // a decoding failure.
    if (!kind)
      throw imaging::ImageError(
          fmt::format("the image format could not be told from the extension \"{}\"", imaging::lower_extension(src)));
    imaging::Image image = imaging::apply_exif_orientation(imaging::decode_image(bytes, *kind), metadata.orientation);
    return {std::move(image), std::move(metadata)};
  } catch (const imaging::ImageError& e) {
    throw AppError::other(fmt::format("Could not read the photo: {}", e.what()));
  }
}

}  // namespace

Json to_json(const StagedPhoto& staged) {
  Json out = Json::object();
  out["page_path"] = staged.page_path;
  out["thumb_path"] = staged.thumb_path;
  // A photo without a date gets an explicit null, so the key is present either way.
  out["taken_at"] = staged.taken_at ? Json(*staged.taken_at) : Json(nullptr);
  out["width"] = staged.width;
  out["height"] = staged.height;
  return out;
}

StagedPhoto stage_photo(const std::filesystem::path& src, const std::filesystem::path& staging_dir,
                        std::string_view stem) {
  // The stem becomes part of two file names, so it must not lead out of the staging folder. The
  // test for ".." is a plain search: "a..b" is refused too.
  if (stem.find('/') != std::string_view::npos || stem.find('\\') != std::string_view::npos ||
      stem.find("..") != std::string_view::npos)
    throw AppError::other(fmt::format("Invalid filename: {}", stem));
  create_dirs(staging_dir);
  UprightPhoto photo = is_heif(src) ? read_heif_photo(src) : read_photo(src);
  try {
    const imaging::Image page = fit_image_within(photo.image, kPhotoPageSide);
    // The full-size image is dropped here, before the thumbnail and the two JPEG files are made,
    // to keep peak memory down.
    photo.image = {};
    // Scaled from the page, not the original, which is gone by now and would cost more work.
    const imaging::Image thumb = fit_image_within(page, kPhotoThumbSide);
    const auto page_path = staging_dir / fmt::format("{}.jpg", stem);
    const auto thumb_path = staging_dir / fmt::format("{}.thumb.jpg", stem);
    write_jpeg_file(page, page_path, kPhotoPageQuality);
    write_jpeg_file(thumb, thumb_path, kPhotoThumbQuality);
    return {path_text(page_path), path_text(thumb_path), std::move(photo.metadata.taken_at), page.width, page.height};
  } catch (const imaging::ImageError& e) {
    throw AppError::other(fmt::format("Could not read the photo: {}", e.what()));
  }
}

}  // namespace zelt::documents
