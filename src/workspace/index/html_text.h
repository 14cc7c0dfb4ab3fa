#pragma once
// HTML notes read as text: scripts and styles dropped, headings kept as
// markdown headings, block ends as line breaks, every other tag as a blank,
// six entities decoded, and each line's white space collapsed, so HTML is
// chunked the way markdown is.
#include <string>
#include <string_view>

namespace zelt::workspace {

// Never fails. The patterns run in linear time, so a large file full of
// unclosed tags cannot hold the index for long.
std::string html_to_text(std::string_view html);

}  // namespace zelt::workspace
