#pragma once
// PDFium reports failures as numbers; the user sees these short sentences.
#include <string>

namespace zelt::documents::pdfium {

// "unknown error" for a code PDFium does not document.
std::string error_text(unsigned long code);

}  // namespace zelt::documents::pdfium
