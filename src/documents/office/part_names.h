#pragma once
// Names of the parts inside an Office file: which parts are slides, the number
// a slide or notes part carries, and where a relationship's target points
// inside the archive.
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt::documents {

// Whether the part is a slide of a presentation ("ppt/slides/slide3.xml").
bool is_slide_part(std::string_view name);

// All ASCII digits of the name, in order, as one unsigned 32-bit number; 0
// when there are none or they overflow ("ppt/slides/slide12.xml" is 12).
std::uint32_t part_name_number(std::string_view name);

// A relationship's Target as a part name under `base` (the folder of the part
// that holds the relationship). Only one leading "../" is resolved and a
// leading "/" is dropped: the result is a name to look up inside the archive,
// never a path on disk.
std::string resolve_part_target(std::string_view base, std::string_view target);

}  // namespace zelt::documents
