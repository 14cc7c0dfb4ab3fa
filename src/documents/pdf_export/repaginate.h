#pragma once
// The re-pagination of the export: the first page of a tall PDF becomes one
// form object, drawn by every new page through a clip of its own slice, so
// the tall page's content is stored once. Pages are √2 high for their width,
// with 36-point margins, and cut at the block bottoms of the Layout.
#include <string>
#include <string_view>

#include "documents/pdf_export/page_layout.h"

namespace zelt::pdf_export {

inline constexpr double kMargin = 36.0;
inline constexpr double kSqrt2 = 1.4142135623730951;
inline constexpr const char* kFormName = "/Fm0";

// The saved PDF of the new pages. Throws AppError Other with the export's
// sentences ("load: {}", "no pages", "mediabox: {}", "bad media box",
// "content: {}", "no pages produced", "save: {}" …).
std::string repaginate_pdf(std::string_view tall_pdf, const Layout& layout);

}  // namespace zelt::pdf_export
