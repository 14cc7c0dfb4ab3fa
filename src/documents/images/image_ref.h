#pragma once
// The references by which document units name their pictures: "self" (the
// file is the picture), "page:{n}" (a PDF page) or the name of an entry of the
// document's zip archive. A reference is judged before the file is opened.
#include <cstdint>
#include <string>
#include <variant>

namespace zelt::documents {

struct SelfRef {};
struct PageRef {
  std::uint32_t page = 0;  // from 1
};
struct EntryRef {
  std::string name;
};
using ImageRef = std::variant<SelfRef, PageRef, EntryRef>;

inline constexpr std::uint32_t kLastReferablePage = 65'535;

// Throws AppError Other "Bad page ref: {}" (after "page:" no unsigned 32-bit
// decimal, one leading "+" allowed), "Page ref out of range: {}" (0 or above
// 65,535), both with the whole reference, and "Invalid image ref" for any other
// reference containing "..".
ImageRef parse_image_ref(const std::string& reference);

}  // namespace zelt::documents
