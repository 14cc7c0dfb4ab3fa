#pragma once
// The text of a word-processing document part as a reader sees the page:
// the runs of a paragraph joined as written, one line per paragraph, and a
// table's rows as lines of tab-separated cells. Formatting changes split a
// word into runs ("m" and a superscript "2"), so runs are never parted by a
// blank.
#include <string>
#include <string_view>

#include "documents/zip/document_zip.h"

namespace zelt::documents {

// Paragraphs end with "\n"; a run's tabs and line breaks ("tab", "br", "cr")
// are kept, and a non-breaking hyphen is "-". Inside a table a row ends with
// "\n" and its cells are parted by "\t"; within a cell, whatever would break
// the row (its paragraphs, line breaks, tabs, a table inside it) is one blank.
// A part without any text gives the empty text. An XML error ends the
// reading with what was found, less the text element it cut.
std::string word_text(std::string_view xml);

// The same for a part of the document's archive, read as it inflates and as
// UTF-8 text; `text` is empty unless `read` says it was read.
struct PartWordText {
  ZipEntryRead read;
  std::string text;
};
PartWordText read_part_word_text(DocumentZip& zip, std::string_view part_name);

}  // namespace zelt::documents
