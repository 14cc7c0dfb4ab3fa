#include "documents/pdf/pdfium_units.h"

#include <algorithm>
#include <memory>
#include <string>

#include "documents/pdf/pages_at_once.h"
#include "documents/pdf/pdf_page_unit.h"
#include "documents/pdf/pdfium_document.h"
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
  const PdfiumDocument document(api, file);
  const int count = document.page_count();
  const auto total = static_cast<std::uint32_t>(count > 0 ? count : 0);
  DocUnits out = empty_pdf_units(total);
  const UnitRange range = unit_range(total, unit_start, unit_end);
  if (range.empty()) return out;
  check_pages_at_once(range.end - range.start + 1);
  for (std::uint32_t p = range.start; p <= range.end; ++p) {
    const PdfiumPage page = document.page(p - 1, p);
    DocUnit unit = pdf_page_unit(p, page_text(api, page.get()));
    if (unit.low_text || page_needs_picture(api, page.get())) unit.image_refs.push_back(page_image_ref(p));
    out.units.push_back(std::move(unit));
  }
  return out;
}

}  // namespace zelt::documents
