#pragma once
// One slide or notes part of a slide deck: its text, paragraph by paragraph,
// and the pictures its shapes show.
#include <string>
#include <string_view>
#include <vector>

#include "documents/zip/document_zip.h"

namespace zelt::documents {

// The part's text: a line break before each paragraph but the first one that
// has text before it, and the character data of every "t" element as is.
// Throws AppError Other "Missing {}: {}" and "XML parse error in {}: {}", and
// AppError Io when the part cannot be read.
std::string read_slide_xml(DocumentZip& zip, std::string_view part_name);

// The relationship ids of the pictures ("embed" of each "blip") in the part,
// in document order, without repeats; an XML error ends the list with the ids
// found, and a part that cannot be read has none.
std::vector<std::string> slide_picture_ids(DocumentZip& zip, std::string_view part_name);

}  // namespace zelt::documents
