/*
 * Turns a list of photos into a PDF in which each page is filled by one picture. write_photo_pdf
 * prepares the pages, passes them to build_photo_pdf and writes the string it gets back. The
 * building steps share the growing file text and the list of offsets, from which the
 * cross-reference table is printed last. Object numbers are fixed by position, so the page tree
 * can name pages that are not yet appended.
 */
#include "documents/photos/photo_pdf.h"

#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "core/files.h"
#include "documents/photos/pdf_objects.h"

namespace zelt::documents {

namespace {

// A PDF point is 1/72 inch, so this sets 200 pixels to the inch.
constexpr float kPointsPerPixel = 0.36f;

// Objects 1 and 2 are the catalogue and the page tree, so page i is object 3i + 3: two pages give
// "3 0 R 6 0 R".
std::string page_kids(std::size_t count) {
  std::string kids;
  for (std::size_t i = 0; i < count; ++i) fmt::format_to(std::back_inserter(kids), "{}{} 0 R", i ? " " : "", 3 * i + 3);
  return kids;
}

void append_page(std::string& pdf, std::vector<std::uint64_t>& offsets, std::size_t index, const PreparedPage& page) {
  const std::uint64_t page_number = 3 * index + 3, contents = page_number + 1, image = page_number + 2;
  const std::string w = pdf_page_side(page.width), h = pdf_page_side(page.height);
  append_pdf_object(pdf, offsets, page_number,
                    fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} {}] /Contents {} 0 R /Resources << "
                                "/XObject << /Im0 {} 0 R >> >> >>",
                                w, h, contents, image));
  // An image is drawn into a one by one square; the matrix stretches that square to the whole
  // page.
  const std::string drawing = fmt::format("q {} 0 0 {} 0 0 cm /Im0 Do Q", w, h);
  append_pdf_object(pdf, offsets, contents,
                    fmt::format("<< /Length {} >>\nstream\n{}\nendstream", drawing.size(), drawing));
  // The JPEG goes in undecoded, so the dictionary's size, colour space and bit depth must match
  // what the JPEG holds.
  std::string body = fmt::format(
      "<< /Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter "
      "/DCTDecode /Length {} >>\nstream\n",
      page.width, page.height, page.jpeg.size());
  // The 10 is the length of the closing "\nendstream".
  body.reserve(body.size() + page.jpeg.size() + 10);
  body.append(page.jpeg);
  body.append("\nendstream");
  append_pdf_object(pdf, offsets, image, body);
}

}  // namespace

Json to_json(const AssembledPdf& assembled) {
  Json out = Json::object();
  out["page_count"] = assembled.page_count;
  out["file_size"] = assembled.file_size;
  return out;
}

std::string pdf_page_side(std::uint32_t pixels) {
  const float points = static_cast<float>(pixels) * kPointsPerPixel;
  return fmt::format("{:.2f}", static_cast<double>(points));
}

std::string build_photo_pdf(const std::vector<PreparedPage>& pages) {
  std::size_t size = 1024;
  for (const auto& page : pages) size += page.jpeg.size() + 512;
  std::string pdf;
  pdf.reserve(size);
  std::vector<std::uint64_t> offsets;
  pdf.append("%PDF-1.4\n");
  append_pdf_object(pdf, offsets, 1, "<< /Type /Catalog /Pages 2 0 R >>");
  append_pdf_object(pdf, offsets, 2,
                    fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", page_kids(pages.size()), pages.size()));
  for (std::size_t i = 0; i < pages.size(); ++i) append_page(pdf, offsets, i, pages[i]);
  // Taken before the table is appended, because startxref must give the byte where "xref" begins.
  const std::uint64_t xref = pdf.size();
  auto out = std::back_inserter(pdf);
  fmt::format_to(out, "xref\n0 {}\n", offsets.size() + 1);
  pdf.append("0000000000 65535 f \n");
  // An entry carries no object number, only its place, so objects must be appended in number order
  // from 1. Each entry is exactly 20 bytes, hence the space before the line end.
  for (const std::uint64_t offset : offsets) fmt::format_to(out, "{:010} 00000 n \n", offset);
  fmt::format_to(out, "trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", offsets.size() + 1, xref);
  return pdf;
}

AssembledPdf write_photo_pdf(const std::vector<PhotoPageSource>& sources, const std::filesystem::path& output) {
  std::vector<PreparedPage> pages;
  pages.reserve(sources.size());
  for (const auto& source : sources) pages.push_back(prepare_photo_page(source.path, source.rotation));
  std::error_code ignored;
  if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path(), ignored);
  const std::string pdf = build_photo_pdf(pages);
  write_file_truncating(output, pdf, FinalLink::Follow);
  return {pages.size(), pdf.size()};
}

}  // namespace zelt::documents
