/*
 * Turns an open descriptor into a parsed qpdf document in two stages, reading and then parsing,
 * with a separate catch for each.
 */
#include "documents/pdf/pdf_object_model.h"

#include <unistd.h>

#include <exception>

#include <fmt/format.h>

#include "core/error.h"
#include "core/files.h"

namespace zelt::documents {

PdfDocument load_pdf_document(int fd, std::uint64_t size, const std::string& description) {
  PdfDocument doc;
  try {
    doc.bytes.reserve(static_cast<std::size_t>(size));
    doc.bytes = read_fd(fd);
  } catch (const AppError& e) {
    ::close(fd);
    throw AppError::other(fmt::format("Failed to load PDF: {}: {}", description, e.message()));
  }
  ::close(fd);
  try {
    doc.pdf = std::make_unique<QPDF>();
    // Damage is reported by the answer, not on the program's standard error.
    doc.pdf->setSuppressWarnings(true);
    // The description stands in for a file name in qpdf's messages. qpdf reads the buffer in
    // place, so bytes must not change while pdf is in use.
    doc.pdf->processMemoryFile(description.c_str(), doc.bytes.data(), doc.bytes.size());
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("Failed to load PDF: {}", e.what()));
  }
  return doc;
}

}  // namespace zelt::documents
