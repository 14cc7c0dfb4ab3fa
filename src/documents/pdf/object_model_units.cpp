/*
 * Opens a PDF, lists its pages through qpdf and returns the requested ones as text units, form
 * values after each page's own text. Failures to open, measure or list the pages are all reported
 * as the same kind of AppError.
 */
#include "documents/pdf/object_model_units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <vector>

#include <fmt/format.h>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "core/error.h"
#include "core/files.h"
#include "documents/pdf/content_text.h"
#include "documents/pdf/pages_at_once.h"
#include "documents/pdf/form_values.h"
#include "documents/pdf/pdf_object_model.h"
#include "documents/pdf/pdf_page_unit.h"
#include "documents/units/unit_range.h"

namespace zelt::documents {

DocUnits read_object_model_units(const std::filesystem::path& file, std::optional<std::uint32_t> unit_start,
                                 std::optional<std::uint32_t> unit_end) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw AppError::other(fmt::format("Failed to load PDF: {}", std::strerror(errno)));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first, since close may overwrite errno.
    const int err = errno;
    ::close(fd);
    throw AppError::other(fmt::format("Failed to load PDF: {}", std::strerror(err)));
  }
  PdfDocument doc = load_pdf_document(fd, static_cast<std::uint64_t>(st.st_size), path_text(file.filename()));
  std::vector<QPDFPageObjectHelper> pages;
  try {
    pages = QPDFPageDocumentHelper(*doc.pdf).getAllPages();
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("Failed to load PDF: {}", e.what()));
  }
  const auto total = static_cast<std::uint32_t>(pages.size());
  DocUnits out = empty_pdf_units(total);
  const UnitRange range = unit_range(total, unit_start, unit_end);
  // An empty range still returns the units object made from the total, and skips the form.
  if (range.empty()) return out;
  // Both ends are included: pages 3 to 5 count as three. The check precedes any text extraction.
  check_pages_at_once(range.end - range.start + 1);
  PdfFormValues form(*doc.pdf);
  // Page numbers start at 1 and the vector at 0, so page 3 is pages[2].
  for (std::uint32_t p = range.start; p <= range.end; ++p)
    out.units.push_back(
        pdf_page_unit(p, with_form_lines(extract_page_text(pages[p - 1]), form.page_lines(pages[p - 1]))));
  return out;
}

}  // namespace zelt::documents
