#pragma once
// Joining two markdown texts paragraph by paragraph, so that neither side's
// paragraphs are lost. Pure.
#include <string>
#include <string_view>

namespace zelt::sync {

// The base text without its trailing white space, followed by every paragraph
// of the other text (pieces between blank-line separators "\n\n", trimmed, not
// empty) that the result does not yet contain anywhere, each after "\n\n".
std::string merge_paragraphs(std::string_view base, std::string_view other);

}  // namespace zelt::sync
