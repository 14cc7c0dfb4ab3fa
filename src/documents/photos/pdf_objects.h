#pragma once
// The photo document's PDF is written by hand into one byte buffer; each
// indirect object is appended with its byte offset recorded beside it, from
// which the cross-reference table is written at the end.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::documents {

// Records the buffer's length (where the object's number will begin), then
// appends "{number} 0 obj\n", the body's bytes unchanged (zero bytes too) and
// "\nendobj\n". The caller appends objects in the order of their numbers, so
// that the n-th offset belongs to object n.
void append_pdf_object(std::string& pdf, std::vector<std::uint64_t>& offsets, std::uint64_t number,
                       std::string_view body);

}  // namespace zelt::documents
