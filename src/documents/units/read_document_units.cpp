/*
 * Chooses the reader for a document by its file name and returns that reader's units.
 * unit_extension gives the lower-cased extension, the table maps it to a Reader, and the switch
 * calls the matching function. The content is not looked at to make the choice, so a misnamed file
 * reaches the wrong reader and fails or succeeds there.
 */
#include "documents/units/read_document_units.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "documents/office/read_docx_units.h"
#include "documents/office/read_pptx_units.h"
#include "documents/pdf/read_pdf_units.h"
#include "documents/units/text_units.h"
#include "documents/workbook/read_sheet_units.h"

namespace zelt::documents {

namespace {

enum class Reader { Pdf, SlideDeck, WordProcessing, Workbook, Text, Image };

struct Kind {
  std::string_view extension;
  Reader reader;
};

// Extensions are compared exactly with what unit_extension returns, so entries must be lower-case
// and without the dot. A new format needs an entry here and, if it has a new Reader, a case in the
// switch.
constexpr std::array kKinds{
    Kind{"pdf", Reader::Pdf},        Kind{"pptx", Reader::SlideDeck}, Kind{"docx", Reader::WordProcessing},
    Kind{"xls", Reader::Workbook},   Kind{"xlsx", Reader::Workbook},  Kind{"xlsm", Reader::Workbook},
    Kind{"txt", Reader::Text},       Kind{"md", Reader::Text},        Kind{"csv", Reader::Text},
    Kind{"log", Reader::Text},       Kind{"json", Reader::Text},      Kind{"png", Reader::Image},
    Kind{"jpg", Reader::Image},      Kind{"jpeg", Reader::Image},     Kind{"webp", Reader::Image},
};

// A picture is its own single unit; the file is opened only when the front
// end asks for the picture itself.
DocUnits image_units() {
  // The unit has no text and is marked low_text; its one image reference is the word "self".
  return DocUnits{"image", "image", 1, {DocUnit{1, "Image", "", true, {"self"}}}};
}

}  // namespace

std::string unit_extension(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const auto dot = name.rfind('.');
  // ".env" has no extension by this rule, and "notes." gives an empty one as well.
  if (dot == std::string::npos || dot == 0) return {};
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  if (!is_valid_utf8(extension)) return {};
  return unicode_lower(extension);
}

DocUnits read_document_units(PdfiumAccess& pdfium, const std::optional<std::filesystem::path>& resource_dir,
                             const std::filesystem::path& file, std::optional<std::uint32_t> unit_start,
                             std::optional<std::uint32_t> unit_end) {
  const std::string extension = unit_extension(file);
  for (const auto& kind : kKinds) {
    if (kind.extension != extension) continue;
    // Every Reader has a case that returns. One without a case would drop out of the switch and
    // end at the unsupported error below.
    switch (kind.reader) {
      case Reader::Pdf: return read_pdf_units(pdfium, resource_dir, file, unit_start, unit_end);
      case Reader::Text: return read_text_units(file);
      case Reader::Image: return image_units();
      case Reader::SlideDeck: return read_pptx_units(file);
      case Reader::WordProcessing: return read_docx_units(file);
      case Reader::Workbook: return read_sheet_units(file);
    }
  }
  // A name without an extension ends here too, with the message "Unsupported format: .".
  throw AppError::other(fmt::format("Unsupported format: .{}", extension));
}

}  // namespace zelt::documents
