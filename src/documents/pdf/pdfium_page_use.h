#pragma once
// One page of a PDF used with PDFium under the process's gate: the library
// bound afresh, the document opened, the page loaded, `use` run, and all of it
// released in reverse order before the gate opens again.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "documents/pdf/pdfium_access.h"
#include "documents/pdf/pdfium_document.h"
#include "documents/pdf/pdfium_library.h"

namespace zelt::documents {

// `use(api, page)` for the page at `index` (from 0); errors name the page as
// `shown`. Throws the gate's, the binding's ("pdfium unavailable: …"), "Failed
// to load PDF: {}" and "Page {} unavailable: {}" failures, and `use`'s own.
template <class F>
auto with_pdfium_page(PdfiumAccess& pdfium, const std::optional<std::filesystem::path>& resource_dir,
                      const std::filesystem::path& file, std::uint64_t index, std::uint64_t shown, F&& use) {
  return pdfium.gate.run([&] {
    const auto folder = find_pdfium_dir(pdfium.folder, pdfium.config, resource_dir);
    const auto library = PdfiumLibrary::bind(folder, pdfium.config.system_library);
    const PdfiumDocument document(library->api(), file);
    const PdfiumPage page = document.page(index, shown);
    return use(library->api(), page.get());
  });
}

}  // namespace zelt::documents
