#pragma once
// The text of a word-processing document part as a reader sees the page:
// the runs of a paragraph joined as written, one line per paragraph, and a
// table's rows as lines of tab-separated cells. Formatting changes split a
// word into runs ("m" and a superscript "2"), so runs are never parted by a
// blank. What the reader of the page does not see is left out: tracked
// deletions and the old place of a moved text, and of an mc:AlternateContent
// every branch but the one read (a text box is written twice, as a shape and
// as its older drawing).
#include <string>
#include <string_view>
#include <vector>

#include "documents/zip/document_zip.h"

namespace zelt::documents {

// Which part it is: the body, or a footnotes or endnotes part, whose
// separators are no text and whose notes each begin a line.
enum class WordPartKind { Body, Notes };

// Paragraphs end with "\n" (a text box's paragraphs inside a paragraph stand
// on lines of their own); a run's tabs and line breaks ("tab", "br", "cr")
// are kept, and a non-breaking hyphen is "-". Inside a table a row ends with
// "\n" and its cells are parted by "\t"; within a cell, whatever would break
// the row (its paragraphs, line breaks, tabs, a table inside it) is one blank.
// A part without any text gives the empty text. An XML error ends the
// reading with what was found, less the text element it cut.
std::string word_text(std::string_view xml, WordPartKind kind = WordPartKind::Body);

// The same for a part of the document's archive, read as it inflates and as
// UTF-8 text; `text` is empty unless `read` says it was read. A body also
// names its sections' headers and footers, by relationship id in order.
struct PartWordText {
  ZipEntryRead read;
  std::string text;
  std::vector<std::string> header_ids;
  std::vector<std::string> footer_ids;
};
PartWordText read_part_word_text(DocumentZip& zip, std::string_view part_name,
                                 WordPartKind kind = WordPartKind::Body);

}  // namespace zelt::documents
