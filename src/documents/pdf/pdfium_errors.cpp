/*
 * Turns PDFium's error numbers into sentences that callers put after their own words, as in
 * "Failed to load PDF: password required or incorrect". FPDF_ERR_SUCCESS falls to the default as
 * well.
 */
#include "documents/pdf/pdfium_errors.h"

#include "documents/pdf/pdfium_api.h"

namespace zelt::documents::pdfium {

std::string error_text(unsigned long code) {
  switch (code) {
    case FPDF_ERR_FILE: return "file not found or could not be opened";
    case FPDF_ERR_FORMAT: return "file not in PDF format or corrupted";
    case FPDF_ERR_PASSWORD: return "password required or incorrect";
    case FPDF_ERR_SECURITY: return "unsupported security scheme";
    case FPDF_ERR_PAGE: return "page not found or content error";
    default: return "unknown error";
  }
}

}  // namespace zelt::documents::pdfium
