/*
 * Takes the offset before appending anything: with 15 bytes already in the buffer, the next object
 * is recorded at 15.
 */
#include "documents/photos/pdf_objects.h"

#include <fmt/format.h>

namespace zelt::documents {

void append_pdf_object(std::string& pdf, std::vector<std::uint64_t>& offsets, std::uint64_t number,
                       std::string_view body) {
  offsets.push_back(pdf.size());
  fmt::format_to(std::back_inserter(pdf), "{} 0 obj\n", number);
  pdf.append(body);
  pdf.append("\nendobj\n");
}

}  // namespace zelt::documents
