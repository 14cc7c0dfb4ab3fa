#include "core/config.h"

namespace zelt {

std::vector<std::filesystem::path> built_in_pdfium_folders() {
#ifdef ZELT_PDFIUM_DEV_DIR
  return {std::filesystem::path(ZELT_PDFIUM_DEV_DIR)};
#else
  return {};
#endif
}

}  // namespace zelt
