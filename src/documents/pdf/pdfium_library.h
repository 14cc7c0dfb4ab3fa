#pragma once
// One use of PDFium: the library loaded, its functions bound and initialised,
// and on destruction shut down and unloaded. Made and destroyed while the
// caller holds the PDFium gate; nothing of the library stays loaded between
// uses.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "documents/pdf/pdfium_api.h"

namespace zelt::documents {

class PdfiumLibrary {
 public:
  // From `folder`/libpdfium.so, or through the system's search for
  // `system_library` without a folder. Throws AppError Other "pdfium
  // unavailable: {} ({})" (error, library path) or "pdfium unavailable: {}".
  static std::unique_ptr<PdfiumLibrary> bind(const std::optional<std::filesystem::path>& folder,
                                             const std::string& system_library);
  ~PdfiumLibrary();
  PdfiumLibrary(const PdfiumLibrary&) = delete;
  PdfiumLibrary& operator=(const PdfiumLibrary&) = delete;

  const pdfium::Api& api() const { return api_; }

 private:
  PdfiumLibrary(void* handle, const pdfium::Api& api) : handle_(handle), api_(api) {}
  void* handle_;
  pdfium::Api api_;
};

}  // namespace zelt::documents
