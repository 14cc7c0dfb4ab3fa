/*
 * Opens a file for PDFium and hands out its pages. PDFium never gets the descriptor itself: it
 * calls get_block, which finds it through the OpenFile passed as m_Param. Pages must be released
 * before their document, and the document before the library behind its Api.
 */
#include "documents/pdf/pdfium_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <fmt/format.h>

#include "core/error.h"
#include "documents/pdf/pdfium_errors.h"

namespace zelt::documents {

using namespace pdfium;

struct PdfiumDocument::OpenFile {
  explicit OpenFile(const std::filesystem::path& file) : fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool open(unsigned long& size) const {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<unsigned long>(st.st_size);
    return true;
  }

  // pread may return fewer bytes than asked, so the loop goes on where it stopped: if 60 of 100
  // bytes arrive, the next call asks for 40 at position + 60. An end of file before the block is
  // full counts as failure.
  static int get_block(void* param, unsigned long position, unsigned char* buffer, unsigned long size) {
    const int fd = static_cast<OpenFile*>(param)->fd;
    unsigned long done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fd, buffer + done, size - done, static_cast<off_t>(position + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return 0;
      done += static_cast<unsigned long>(n);
    }
    return 1;
  }

  int fd;
  // Stores this, so an OpenFile must keep its address; PdfiumDocument holds it on the heap.
  FPDF_FILEACCESS access{0, &OpenFile::get_block, this};
};

PdfiumDocument::PdfiumDocument(const Api& api, const std::filesystem::path& file)
    : api_(api), file_(std::make_unique<OpenFile>(file)) {
  if (!file_->open(file_->access.m_FileLen))
    throw AppError::other(fmt::format("Failed to load PDF: {}", error_text(FPDF_ERR_FILE)));
  document_ = api_.FPDF_LoadCustomDocument(&file_->access, nullptr);
  if (!document_) throw AppError::other(fmt::format("Failed to load PDF: {}", error_text(api_.FPDF_GetLastError())));
}

PdfiumDocument::~PdfiumDocument() {
  // This runs before file_ is destroyed, so PDFium can still read while closing.
  if (document_) api_.FPDF_CloseDocument(document_);
}

int PdfiumDocument::page_count() const { return api_.FPDF_GetPageCount(document_); }

PdfiumPage PdfiumDocument::page(std::uint64_t index, std::uint64_t shown) const {
  PdfiumPage page(nullptr, PdfiumPageCloser{&api_});
  // A larger index would change its value in the cast, so it is not passed on and page stays null.
  if (index <= static_cast<std::uint64_t>(INT_MAX)) page.reset(api_.FPDF_LoadPage(document_, static_cast<int>(index)));
  if (!page) {
    // A page that does not load (or lies beyond the end) leaves no error code of its own.
    const unsigned long code = index <= static_cast<std::uint64_t>(INT_MAX) ? api_.FPDF_GetLastError() : FPDF_ERR_SUCCESS;
    throw AppError::other(
        fmt::format("Page {} unavailable: {}", shown, error_text(code == FPDF_ERR_SUCCESS ? FPDF_ERR_PAGE : code)));
  }
  return page;
}

}  // namespace zelt::documents
