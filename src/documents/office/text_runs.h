#pragma once
// The text runs of an XML part joined on one line: the slide text of the
// plain-text extraction.
#include <string>
#include <string_view>

#include "documents/zip/document_zip.h"

namespace zelt::documents {

// The text of every element named like `qualified_name` (matched on the part
// after its last ":", so "w:t" finds every "t"), in document order, leaving out
// elements without text, joined with single blanks. A word split over two runs
// is split by a blank. An XML error ends the reading with what was found; it
// never fails.
std::string collect_text_runs(std::string_view xml, std::string_view qualified_name);

// The same runs of a part of the document's archive, read as it inflates
// and as UTF-8 text. `read` says how reading the part ended; `text` is empty
// unless it was read.
struct PartTextRuns {
  ZipEntryRead read;
  std::string text;
};
PartTextRuns collect_part_text_runs(DocumentZip& zip, std::string_view part_name, std::string_view qualified_name);

}  // namespace zelt::documents
