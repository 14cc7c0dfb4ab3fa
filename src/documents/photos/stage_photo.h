#pragma once
// One photo staged for a photo document: decoded (HEIC and HEIF with libheif,
// JPEG, PNG and WebP by their extension), turned upright by its orientation,
// and written into the staging folder as the page image "{stem}.jpg" (longer
// side at most 2200 pixels, quality 80) and its thumbnail "{stem}.thumb.jpg"
// (from the page, at most 320 pixels, quality 70). Blocking work.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt::documents {

inline constexpr std::uint32_t kPhotoPageSide = 2200;
inline constexpr std::uint32_t kPhotoThumbSide = 320;

struct StagedPhoto {
  std::string page_path;
  std::string thumb_path;
  std::optional<std::string> taken_at;
  std::uint32_t width = 0;  // of the page image
  std::uint32_t height = 0;
};

Json to_json(const StagedPhoto& staged);

// Throws AppError: Other "Invalid filename: {stem}" (a stem holding "/", "\"
// or "..", refused before anything is written), Io (the folder or a file
// cannot be made), "HEIC conversion failed: {}", "HEIC decode failed: {}",
// "Could not read the photo: {}", "JPEG encode failed: {}". A page written
// before a failure stays.
StagedPhoto stage_photo(const std::filesystem::path& src, const std::filesystem::path& staging_dir,
                        std::string_view stem);

}  // namespace zelt::documents
