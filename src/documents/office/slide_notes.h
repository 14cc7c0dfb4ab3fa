#pragma once
// Which notes part holds a slide's speaker notes. A deck links each slide to
// its notes through the slide's relationships, and only some writers number
// the notes after their slides: pandoc numbers them in the order of the
// slides that have notes. So the relationship decides, and the number in the
// part's name only where the relationships cannot be read.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "documents/office/part_relationships.h"

namespace zelt::documents {

// The relationships part of a slide part ("ppt/slides/_rels/slide3.xml.rels"
// for "ppt/slides/slide3.xml"), and the folder its targets are resolved in.
std::string slide_relationships_part(std::string_view slide_part);
inline constexpr std::string_view kSlideFolder = "ppt/slides";

// The part named by the slide's "notesSlide" relationship, when the archive
// has it; none when the relationships were read and name no notes, or name a
// part the archive lacks or one outside "ppt/notesSlides/notesSlide*.xml"
// (a picture or another slide is no notes). When the relationships part is missing, cannot be read,
// or breaks off before naming notes: "ppt/notesSlides/notesSlide{N}.xml" with
// the slide's number, when the archive has it.
std::optional<std::string> slide_notes_part(const PartRelationships& slide_relationships, std::uint32_t slide_number,
                                            const std::function<bool(std::string_view)>& in_archive);

}  // namespace zelt::documents
