#pragma once
// The one line split of the workspace index: the HTML conversion and the
// chunking must agree on where lines end.
#include <string_view>
#include <vector>

namespace zelt::workspace {

// The lines of the text, split at "\n" with a "\r" just before it dropped; a
// final "\n" does not start an empty last line, and "" has no lines.
std::vector<std::string_view> split_text_lines(std::string_view text);

}  // namespace zelt::workspace
