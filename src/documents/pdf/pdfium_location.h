#pragma once
// Where the PDF library is: the application's resources first, then the
// configured folders (the build tree's copy in development builds), else the
// system's library search. Searched once; installing or moving the library
// takes effect at the next start.
#include <filesystem>
#include <mutex>
#include <optional>

#include "core/config.h"

namespace zelt::documents {

inline constexpr const char* kPdfiumLibraryFile = "libpdfium.so";
inline constexpr const char* kPdfiumPlatformFolder = "linux-x64";

// The outcome of the first search, kept for the life of its core (one core in
// production, so once per process).
class PdfiumFolderCell {
 public:
  template <class F>
  std::optional<std::filesystem::path> get_or_search(F&& search) {
    std::lock_guard lock(mutex_);
    if (!searched_) {
      folder_ = std::forward<F>(search)();
      searched_ = true;
    }
    return folder_;
  }

 private:
  std::mutex mutex_;
  bool searched_ = false;
  std::optional<std::filesystem::path> folder_;
};

// The folder holding "libpdfium.so", or none (the system search). Only the
// first call searches; later ones answer its outcome whatever they pass.
std::optional<std::filesystem::path> find_pdfium_dir(PdfiumFolderCell& cell, const PdfiumConfig& config,
                                                     const std::optional<std::filesystem::path>& resource_dir);

}  // namespace zelt::documents
