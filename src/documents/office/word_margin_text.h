#pragma once
// What a word file prints beside its body: its footnotes and endnotes, and
// its headers and footers, which repeat on every page but are read once.
// Each kind comes under its mark ("[Footnotes]", "[Endnotes]", "[Header]",
// "[Footer]") after the body, so a search finds them and a reader can tell
// them from the body.
#include <string>
#include <vector>

#include "documents/zip/document_zip.h"

namespace zelt::documents {

// The marked sections, to follow the body's text; empty when the file has
// none of them with text. Headers and footers are those the body's sections
// name (`header_ids`, `footer_ids`: relationship ids of the document part),
// each part once and each text once. Best effort: a part that is missing or
// cannot be read is left out.
std::string word_margin_text(DocumentZip& zip, const std::vector<std::string>& header_ids,
                             const std::vector<std::string>& footer_ids);

}  // namespace zelt::documents
