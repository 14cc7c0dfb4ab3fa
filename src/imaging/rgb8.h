#pragma once
// Any picture as 8-bit RGB, the one layout a JPEG photo page takes: grey is
// spread over the three colours, 16 bits are rounded to 8, and alpha is
// dropped (not laid on a background).
#include "imaging/image.h"

namespace zelt::imaging {

Image to_rgb8(Image image);

}  // namespace zelt::imaging
