#include "documents/pdf/pdfium_units.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "documents/pdf/pages_at_once.h"
#include "documents/pdf/pdf_page_unit.h"
#include "documents/pdf/pdfium_document.h"
#include "documents/pdf/form_values.h"
#include "documents/pdf/ligatures.h"
#include "documents/pdf/page_words.h"
#include "documents/pdf/utf16_text.h"
#include "documents/units/unit_range.h"

namespace zelt::documents {

namespace {

using namespace pdfium;

// Owner of a page's text handle, so that every path out closes it.
struct TextPageCloser {
  const Api* api;
  void operator()(fpdf_textpage_t__* t) const { api->FPDFText_ClosePage(t); }
};

// The page's characters as they stand, joined into words by the one rule of
// both readers (page_words.h). PDFium's own spaces between letters it finds
// far apart are left out, so letter-spaced words stay whole; its line ends are
// kept. A character whose box lies outside the page is no text of it.
std::string page_text(const Api& api, FPDF_PAGE page) {
  std::unique_ptr<fpdf_textpage_t__, TextPageCloser> text(api.FPDFText_LoadPage(page), TextPageCloser{&api});
  if (!text) return {};
  const double width = api.FPDF_GetPageWidthF(page);
  const double height = api.FPDF_GetPageHeightF(page);
  const int count = api.FPDFText_CountChars(text.get());
  std::vector<PlacedChar> chars;
  chars.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
  for (int i = 0; i < count; ++i) {
    const unsigned int code = api.FPDFText_GetUnicode(text.get(), i);
    const bool generated = api.FPDFText_IsGenerated(text.get(), i) == 1;
    if (code == '\r' || code == '\n') {
      chars.push_back({PlacedChar::Kind::LineBreak, {}, 0, 0, 0, 0});
      continue;
    }
    if ((code >= 0xD800 && code < 0xE000) || code > 0x10FFFF || generated) continue;
    // PDFium marks a hyphen that ends a line as U+0002; other control
    // characters are glyphs it could not map, no text.
    if (code < 0x20 && code != 0x02 && code != '\t') continue;
    double left = 0, right = 0, bottom = 0, top = 0;
    if (!api.FPDFText_GetCharBox(text.get(), i, &left, &right, &bottom, &top)) continue;
    if (right < 0 || left > width || top < 0 || bottom > height) continue;
    if (code == ' ' || code == 0xA0 || code == '\t') {
      chars.push_back({PlacedChar::Kind::Space, " ", 0, 0, 0, 0});
      continue;
    }
    FS_RECTF loose{};
    if (!api.FPDFText_GetLooseCharBox(text.get(), i, &loose)) continue;
    double x = 0, y = 0;
    api.FPDFText_GetCharOrigin(text.get(), i, &x, &y);
    // The size as drawn: the font's size scaled by the character's matrix.
    FS_MATRIX m{1, 0, 0, 1, 0, 0};
    api.FPDFText_GetMatrix(text.get(), i, &m);
    const double scale = std::sqrt(std::abs(static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c));
    PlacedChar c{PlacedChar::Kind::Glyph, {}, std::min(loose.left, loose.right), std::max(loose.left, loose.right), y,
                 api.FPDFText_GetFontSize(text.get(), i) * (scale > 0 ? scale : 1.0)};
    append_utf8(c.text, code == 0x02 ? U'-' : static_cast<char32_t>(code));
    chars.push_back(std::move(c));
  }
  return ligatures_as_letters(join_placed_chars(chars, false));
}

// The form values of the pages PDFium reads, from the object model: one
// reading of the whole form serves every page. A file the object model
// cannot read, or whose pages it counts otherwise, has none.
class DocumentForm {
 public:
  DocumentForm(const std::filesystem::path& file, int page_count) {
    try {
      pdf_.setSuppressWarnings(true);
      pdf_.processFile(file.c_str());
      form_.emplace(pdf_);
      pages_ = QPDFPageDocumentHelper(pdf_).getAllPages();
      if (pages_.size() != static_cast<std::size_t>(page_count)) form_.reset();
    } catch (const std::exception&) {
      form_.reset();
    }
  }
  std::string page_lines(std::uint32_t index) {
    if (!form_ || index >= pages_.size()) return {};
    return form_->page_lines(pages_[index]);
  }

 private:
  QPDF pdf_;
  std::optional<PdfFormValues> form_;
  std::vector<QPDFPageObjectHelper> pages_;
};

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
  const PdfiumDocument document(api, file);
  const int count = document.page_count();
  const auto total = static_cast<std::uint32_t>(count > 0 ? count : 0);
  DocUnits out = empty_pdf_units(total);
  const UnitRange range = unit_range(total, unit_start, unit_end);
  if (range.empty()) return out;
  check_pages_at_once(range.end - range.start + 1);
  DocumentForm form(file, count);
  for (std::uint32_t p = range.start; p <= range.end; ++p) {
    const PdfiumPage page = document.page(p - 1, p);
    DocUnit unit = pdf_page_unit(p, with_form_lines(page_text(api, page.get()), form.page_lines(p - 1)));
    if (unit.low_text || page_needs_picture(api, page.get())) unit.image_refs.push_back(page_image_ref(p));
    out.units.push_back(std::move(unit));
  }
  return out;
}

}  // namespace zelt::documents
