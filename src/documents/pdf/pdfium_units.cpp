#include "documents/pdf/pdfium_units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "core/error.h"
#include "documents/pdf/pdf_page_unit.h"
#include "documents/pdf/pdfium_errors.h"
#include "documents/pdf/utf16_text.h"
#include "documents/units/unit_range.h"

namespace zelt::documents {

namespace {

using namespace pdfium;

// The file as PDFium asks for it: blocks read at their position, so the whole
// file never has to be in memory.
class OpenFile {
 public:
  explicit OpenFile(const std::filesystem::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool open(unsigned long& size) const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<unsigned long>(st.st_size);
    return true;
  }

  static int get_block(void* param, unsigned long position, unsigned char* buffer, unsigned long size) {
    const int fd = static_cast<OpenFile*>(param)->fd_;
    unsigned long done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fd, buffer + done, size - done, static_cast<off_t>(position + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return 0;
      done += static_cast<unsigned long>(n);
    }
    return 1;
  }

 private:
  int fd_;
};

// Owners of PDFium's handles, so that every path out closes what it opened.
struct DocumentCloser {
  const Api* api;
  void operator()(fpdf_document_t__* d) const { api->FPDF_CloseDocument(d); }
};
struct PageCloser {
  const Api* api;
  void operator()(fpdf_page_t__* p) const { api->FPDF_ClosePage(p); }
};
struct TextPageCloser {
  const Api* api;
  void operator()(fpdf_textpage_t__* t) const { api->FPDFText_ClosePage(t); }
};

std::string page_text(const Api& api, FPDF_PAGE page) {
  std::unique_ptr<fpdf_textpage_t__, TextPageCloser> text(api.FPDFText_LoadPage(page), TextPageCloser{&api});
  if (!text) return {};
  const double width = api.FPDF_GetPageWidthF(page);
  const double height = api.FPDF_GetPageHeightF(page);
  const int length = api.FPDFText_GetBoundedText(text.get(), 0, height, width, 0, nullptr, 0);
  if (length <= 0) return {};
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  const int got = api.FPDFText_GetBoundedText(text.get(), 0, height, width, 0,
                                              reinterpret_cast<unsigned short*>(units.data()), length);
  if (got <= 0) return {};
  units.resize(std::min<std::size_t>(units.size(), static_cast<std::size_t>(got)));
  return utf16_to_utf8(units).value_or(std::string());
}

bool page_needs_picture(const Api& api, FPDF_PAGE page) {
  PageObjectCounts counts;
  const int objects = api.FPDFPage_CountObjects(page);
  for (int i = 0; i < objects; ++i) {
    count_page_objects(api, api.FPDFPage_GetObject(page, i), counts, 0);
    if (counts.images >= 1 || counts.vectors >= kVectorsForPicture) return true;
  }
  return false;
}

}  // namespace

void count_page_objects(const Api& api, FPDF_PAGEOBJECT object, PageObjectCounts& counts, int depth) {
  if (!object) return;
  switch (api.FPDFPageObj_GetType(object)) {
    case FPDF_PAGEOBJ_PATH:
    case FPDF_PAGEOBJ_SHADING: ++counts.vectors; break;
    case FPDF_PAGEOBJ_IMAGE: ++counts.images; break;
    case FPDF_PAGEOBJ_FORM:
      if (depth <= kDeepestOpenedForm) {
        const int inside = api.FPDFFormObj_CountObjects(object);
        for (int i = 0; i < inside; ++i)
          count_page_objects(api, api.FPDFFormObj_GetObject(object, static_cast<unsigned long>(i)), counts,
                             depth + 1);
      }
      break;
    default: break;
  }
}

DocUnits read_pdfium_units(const Api& api, const std::filesystem::path& file,
                           std::optional<std::uint32_t> unit_start, std::optional<std::uint32_t> unit_end) {
  OpenFile open_file(file);
  FPDF_FILEACCESS access{0, &OpenFile::get_block, &open_file};
  if (!open_file.open(access.m_FileLen))
    throw AppError::other(fmt::format("Failed to load PDF: {}", error_text(FPDF_ERR_FILE)));
  std::unique_ptr<fpdf_document_t__, DocumentCloser> document(api.FPDF_LoadCustomDocument(&access, nullptr),
                                                              DocumentCloser{&api});
  if (!document) throw AppError::other(fmt::format("Failed to load PDF: {}", error_text(api.FPDF_GetLastError())));

  const int count = api.FPDF_GetPageCount(document.get());
  const auto total = static_cast<std::uint32_t>(count > 0 ? count : 0);
  DocUnits out = empty_pdf_units(total);
  const UnitRange range = unit_range(total, unit_start, unit_end);
  if (range.empty()) return out;
  for (std::uint32_t p = range.start; p <= range.end; ++p) {
    std::unique_ptr<fpdf_page_t__, PageCloser> page(api.FPDF_LoadPage(document.get(), static_cast<int>(p - 1)),
                                                    PageCloser{&api});
    if (!page) {
      // A page that does not load leaves no error code of its own.
      const unsigned long code = api.FPDF_GetLastError();
      throw AppError::other(
          fmt::format("Page {} unavailable: {}", p, error_text(code == FPDF_ERR_SUCCESS ? FPDF_ERR_PAGE : code)));
    }
    DocUnit unit = pdf_page_unit(p, page_text(api, page.get()));
    if (unit.low_text || page_needs_picture(api, page.get())) unit.image_refs.push_back(page_image_ref(p));
    out.units.push_back(std::move(unit));
  }
  return out;
}

}  // namespace zelt::documents
