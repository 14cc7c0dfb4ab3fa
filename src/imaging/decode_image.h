#pragma once
// One entry to the three decoders, for callers that know the format.
#include <string_view>

#include "imaging/image.h"
#include "imaging/image_kind.h"

namespace zelt::imaging {

// Throws ImageError.
Image decode_image(std::string_view bytes, ImageKind kind);

}  // namespace zelt::imaging
