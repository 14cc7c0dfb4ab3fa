#pragma once
// One slide or notes part of a slide deck: its text, paragraph by paragraph
// and a table row by row, the charts it shows, and the pictures its shapes
// show.
#include <string>
#include <string_view>
#include <vector>

#include "documents/zip/document_zip.h"

namespace zelt::documents {

// The part's text: a line break before each paragraph but the first one that
// has text before it, and the character data of every "t" element as is; a
// line break inside a paragraph ("br") is one too. A table's row is one line
// of its cells parted by tabs, as word tables are (inside a cell, its
// paragraphs and breaks are one blank). Of an mc:AlternateContent one branch
// is read (skipped_markup.h). `chart_ids`: the relationship ids of the charts
// the part shows, in order.
struct SlidePartText {
  ZipEntryRead read;
  // The parser's text, empty when the part is well-formed; the text is then
  // what came before the error.
  std::string xml_error;
  std::string text;
  std::vector<std::string> chart_ids;
};
SlidePartText read_slide_part(DocumentZip& zip, std::string_view part_name);

// The same, failing: AppError Other "Missing {}: {}" and "XML parse error in
// {}: {}", and AppError Io when the part cannot be read.
SlidePartText read_slide_xml(DocumentZip& zip, std::string_view part_name);

// The relationship ids of the pictures ("embed" of each "blip") in the part,
// in document order, without repeats; an XML error ends the list with the ids
// found, and a part that cannot be read has none.
std::vector<std::string> slide_picture_ids(DocumentZip& zip, std::string_view part_name);

}  // namespace zelt::documents
