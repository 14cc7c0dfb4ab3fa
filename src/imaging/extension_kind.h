#pragma once
// A picture's format by its file name's extension (ASCII letters compared
// without case), for the photo documents, whose files are chosen by name.
#include <filesystem>
#include <optional>
#include <string>

#include "imaging/image_kind.h"

namespace zelt::imaging {

// The extension without its dot, ASCII letters lower-cased ("" for none).
std::string lower_extension(const std::filesystem::path& file);

// "jpg" and "jpeg", "png", "webp"; none for any other.
std::optional<ImageKind> image_kind_by_extension(const std::filesystem::path& file);

}  // namespace zelt::imaging
