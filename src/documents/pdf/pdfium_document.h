#pragma once
// A PDF opened with a bound PDFium (the caller holds the gate): the file read
// in blocks at their position, so it never has to be whole in memory, and the
// pages it hands out closed by their owners on every path out.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <type_traits>

#include "documents/pdf/pdfium_api.h"

namespace zelt::documents {

struct PdfiumPageCloser {
  const pdfium::Api* api;
  void operator()(pdfium::FPDF_PAGE page) const { api->FPDF_ClosePage(page); }
};
using PdfiumPage = std::unique_ptr<std::remove_pointer_t<pdfium::FPDF_PAGE>, PdfiumPageCloser>;

class PdfiumDocument {
 public:
  // Opens without a password. Throws AppError Other "Failed to load PDF: {}".
  PdfiumDocument(const pdfium::Api& api, const std::filesystem::path& file);
  ~PdfiumDocument();
  PdfiumDocument(const PdfiumDocument&) = delete;
  PdfiumDocument& operator=(const PdfiumDocument&) = delete;

  int page_count() const;
  // The page at `index` (from 0). Throws AppError Other "Page {} unavailable:
  // {}" naming `shown`, also for an index beyond what PDFium can address.
  PdfiumPage page(std::uint64_t index, std::uint64_t shown) const;

 private:
  struct OpenFile;
  const pdfium::Api& api_;
  std::unique_ptr<OpenFile> file_;  // read by PDFium for as long as the document is open
  pdfium::FPDF_DOCUMENT document_ = nullptr;
};

}  // namespace zelt::documents
