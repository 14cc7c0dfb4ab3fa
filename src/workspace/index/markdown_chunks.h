#pragma once
// Notes cut into chunks under their headings, each at most 2,000 bytes, for
// the workspace index: markdown headings outside code fences start a new
// chunk, a blank line ends one once it holds 1,000 bytes, and a longer run is
// cut at the first character boundary after 1,000 bytes.
#include <string>
#include <string_view>
#include <vector>

namespace zelt::workspace {

struct Chunk {
  std::string heading;  // the nearest heading above, "" before the first
  std::string text;     // never empty, no white space at either end
  bool operator==(const Chunk&) const = default;
};

// The chunks in text order. Never fails.
std::vector<Chunk> chunk_markdown(std::string_view text);

// Ends the chunk being built: the buffer's trimmed text joins the list under
// the heading unless it is only white space; the buffer is emptied either way.
void flush_chunk(const std::string& heading, std::string& buffer, std::vector<Chunk>& chunks);

}  // namespace zelt::workspace
