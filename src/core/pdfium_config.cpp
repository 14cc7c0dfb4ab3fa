/*
 * Offers the build stamp's PDFium folder, or no folder when it is empty.
 */
#include "core/build_stamp.h"
#include "core/config.h"

namespace zelt {

std::vector<std::filesystem::path> built_in_pdfium_folders() {
  const auto& folder = build_stamp().pdfium_dev_dir;
  if (folder.empty()) return {};
  return {folder};
}

}  // namespace zelt
