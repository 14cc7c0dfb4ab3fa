/*
 * Opens a PDF, extracts each page's text with its form values and joins the pages into one text.
 * Failures to open the file or list its pages become the same kind of load error. The page count
 * returned includes pages without text.
 */
#include "documents/pdf/extract_pdf_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <vector>

#include <fmt/format.h>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "core/error.h"
#include "core/files.h"
#include "core/utf8_text.h"
#include "documents/pdf/content_text.h"
#include "documents/pdf/pages_at_once.h"
#include "documents/pdf/form_values.h"
#include "documents/pdf/pdf_object_model.h"

namespace zelt::documents {

namespace {

[[noreturn]] void fail_to_load(int err) {
  throw AppError::other(fmt::format("Failed to load PDF: {}", AppError::io_errno(err).message()));
}

}  // namespace

ExtractedText extract_pdf_text(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_to_load(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Kept before the close, which may overwrite errno.
    const int err = errno;
    ::close(fd);
    fail_to_load(err);
  }
  PdfDocument doc = load_pdf_document(fd, static_cast<std::uint64_t>(st.st_size), path_text(file.filename()));
  std::vector<QPDFPageObjectHelper> pages;
  try {
    pages = QPDFPageDocumentHelper(*doc.pdf).getAllPages();
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("Failed to load PDF: {}", e.what()));
  }
  // The count is checked before any page's content is decoded.
  check_pages_at_once(pages.size());
  PdfFormValues form(*doc.pdf);
  std::string text;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string page = with_form_lines(extract_page_text(pages[i]), form.page_lines(pages[i]));
    // The first page with text gets no heading. If page 1 is empty and pages 2 and 3 are not, the
    // text starts with page 2's and "--- Page 3 ---" is the first heading.
    if (text.empty()) {
      text = page;
    } else if (!page.empty()) {
      text += fmt::format("\n\n--- Page {} ---\n\n", i + 1);
      text += page;
    }
  }
  // Blanks and line breaks alone count as no text.
  if (trim_white_space(text).empty()) text = kNoPdfText;
  return ExtractedText{std::move(text), pages.size(), "pdf", {}};
}

}  // namespace zelt::documents
