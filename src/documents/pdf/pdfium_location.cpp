/*
 * Looks through the candidate folders in order and takes the first that holds the library file;
 * the cell remembers the outcome, even an empty one.
 */
#include "documents/pdf/pdfium_location.h"

#include <sys/stat.h>

#include <vector>

namespace zelt::documents {

std::optional<std::filesystem::path> find_pdfium_dir(PdfiumFolderCell& cell, const PdfiumConfig& config,
                                                     const std::optional<std::filesystem::path>& resource_dir) {
  return cell.get_or_search([&]() -> std::optional<std::filesystem::path> {
    std::vector<std::filesystem::path> candidates;
    if (resource_dir) candidates.push_back(*resource_dir / "pdfium" / kPdfiumPlatformFolder);
    candidates.insert(candidates.end(), config.folders.begin(), config.folders.end());
    for (const auto& folder : candidates) {
      struct stat st {};
      // Only presence is tested here. If PdfiumLibrary::bind later refuses the file, the next
      // folder is not tried.
      if (::stat((folder / kPdfiumLibraryFile).c_str(), &st) == 0) return folder;
    }
    return std::nullopt;
  });
}

}  // namespace zelt::documents
