#pragma once
// A picture's format told by its first bytes, never by its file name: office
// files and users name pictures loosely.
#include <optional>
#include <string_view>

namespace zelt::imaging {

enum class ImageKind { Png, Jpeg, Webp };

// None for anything but PNG, JPEG and WebP (EMF, WMF, SVG, ...).
std::optional<ImageKind> sniff_image_kind(std::string_view bytes);

}  // namespace zelt::imaging
