#pragma once
// A PDF opened with the object model (qpdf), read whole into memory: the
// reader of PDF text when PDFium is missing.
#include <cstdint>
#include <memory>
#include <string>

#include <qpdf/QPDF.hh>

namespace zelt::documents {

// The bytes live as long as the document, which reads from them.
struct PdfDocument {
  std::string bytes;
  std::unique_ptr<QPDF> pdf;
};

// Reads the open file (`size` bytes expected) and parses it; the descriptor is
// closed in every case. Throws AppError Other "Failed to load PDF: {}" with the
// object model's text (a read failure as its input/output error).
PdfDocument load_pdf_document(int fd, std::uint64_t size, const std::string& description);

}  // namespace zelt::documents
