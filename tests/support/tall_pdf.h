#pragma once
// Tall one-page PDFs as the export's print makes them, for the re-pagination
// tests: a media box of choice (or none), a Helvetica text, and its resources
// on the page, on the page tree above it, or nowhere.
#include <array>
#include <optional>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

namespace zelt::testing {

enum class ResourcesAt { Page, Parent, Nowhere };

struct TallPdfSpec {
  std::optional<std::array<double, 4>> media_box = std::array<double, 4>{0, 0, 600, 1000};
  std::string content = "BT /F1 12 Tf 36 960 Td (tall page) Tj ET";
  ResourcesAt resources = ResourcesAt::Page;
};

// The PDF's bytes, streams uncompressed.
std::string make_tall_pdf(const TallPdfSpec& spec = {});

// The decoded content of every page of a PDF, in page order.
std::vector<std::string> page_contents(const std::string& pdf);

}  // namespace zelt::testing
