/*
 * Tries PDFium first and turns to the object model only for one kind of failure. Binding the
 * library and reading the pages happen inside one gate call, and the fallback runs after that call
 * has ended.
 */
#include "documents/pdf/read_pdf_units.h"

#include "core/error.h"
#include "documents/pdf/object_model_units.h"
#include "documents/pdf/pdfium_library.h"
#include "documents/pdf/pdfium_units.h"

namespace zelt::documents {

DocUnits read_pdf_units(PdfiumAccess& pdfium, const std::optional<std::filesystem::path>& resource_dir,
                        const std::filesystem::path& file, std::optional<std::uint32_t> unit_start,
                        std::optional<std::uint32_t> unit_end) {
  try {
    return pdfium.gate.run([&] {
      const auto folder = find_pdfium_dir(pdfium.folder, pdfium.config, resource_dir);
      // The library object lives until the units are built, so its api() stays usable throughout
      // the read.
      const auto library = PdfiumLibrary::bind(folder, pdfium.config.system_library);
      return read_pdfium_units(library->api(), file, unit_start, unit_end);
    });
  } catch (const AppError& e) {
    // The message text alone selects the fallback; any other AppError, such as a failed load, goes
    // on to the caller.
    if (e.message().find("pdfium unavailable") == std::string::npos) throw;
    pdfium.log.warn(kReadersLogTarget, "PDFium is missing, reading the PDF's text with the PDF object model: {}",
                    e.message());
  }
  return read_object_model_units(file, unit_start, unit_end);
}

}  // namespace zelt::documents
