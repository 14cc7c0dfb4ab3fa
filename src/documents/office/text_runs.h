#pragma once
// The text runs of an XML part joined on one line: the word-processing
// reader's text, and the slide text of the plain-text extraction.
#include <string>
#include <string_view>

namespace zelt::documents {

// The text of every element named like `qualified_name` (matched on the part
// after its last ":", so "w:t" finds every "t"), in document order, leaving out
// elements without text, joined with single blanks. A word split over two runs
// is split by a blank. An XML error ends the reading with what was found; it
// never fails.
std::string collect_text_runs(std::string_view xml, std::string_view qualified_name);

}  // namespace zelt::documents
