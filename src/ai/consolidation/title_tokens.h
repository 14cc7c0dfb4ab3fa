#pragma once
// The words of a section title that pairing two copies of a document compares:
// lower-cased, cut at everything but letters and digits, short pieces left out.
#include <set>
#include <string>
#include <string_view>

namespace zelt::ai {

// Full Unicode lower-casing; pieces between characters that are neither
// Alphabetic nor of a number category; pieces of at least 3 UTF-8 bytes; each once.
std::set<std::string> title_tokens(std::string_view title);

}  // namespace zelt::ai
