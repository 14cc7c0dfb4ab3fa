/*
 * Maps a file name's extension to a picture format without opening the file.
 */
#include "imaging/extension_kind.h"

#include "core/utf8_text.h"

namespace zelt::imaging {

std::string lower_extension(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  // extension() keeps the dot: "a.JPG" gives ".JPG", then "jpg". A name such as ".png" has no
  // extension, so it gives "".
  if (!extension.empty()) extension.erase(0, 1);
  return ascii_lower(extension);
}

std::optional<ImageKind> image_kind_by_extension(const std::filesystem::path& file) {
  const std::string extension = lower_extension(file);
  if (extension == "jpg" || extension == "jpeg") return ImageKind::Jpeg;
  if (extension == "png") return ImageKind::Png;
  if (extension == "webp") return ImageKind::Webp;
  return std::nullopt;
}

}  // namespace zelt::imaging
