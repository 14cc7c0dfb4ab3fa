/*
 * Cuts text into chunks in one pass over its lines, carrying the current heading, a buffer of text
 * not yet flushed and whether the pass is inside a code fence. Chunks leave through flush_chunk,
 * which drops blank ones, so it can be called without a check first. A heading line is not part of
 * the text; it is stored beside each chunk that follows, until the next heading.
 */
#include "workspace/index/markdown_chunks.h"

#include <optional>

#include "core/utf8_text.h"
#include "workspace/index/text_lines.h"

namespace zelt::workspace {

namespace {

constexpr std::size_t kBlankLineFlushBytes = 1000;
constexpr std::size_t kMaxBufferBytes = 2000;
constexpr std::size_t kCutBytes = 1000;

// Relies on the trimmed view pointing into the line: the distance between the two starts is the
// white space to drop.
std::string_view trim_start_white_space(std::string_view line) {
  const std::string_view trimmed = trim_white_space(line);
  if (trimmed.empty()) return {};
  return line.substr(static_cast<std::size_t>(trimmed.data() - line.data()));
}

bool is_fence_line(std::string_view t) { return t.starts_with("```") || t.starts_with("~~~"); }

// The heading of a line of one to six "#" and a blank; none for any other line.
std::optional<std::string> heading_of(std::string_view t) {
  std::size_t hashes = 0;
  while (hashes < t.size() && t[hashes] == '#') ++hashes;
  // "#tag" is no heading for want of a blank, while "## Plan ##" gives "Plan".
  if (hashes < 1 || hashes > 6 || hashes >= t.size() || t[hashes] != ' ') return std::nullopt;
  std::string_view heading = trim_white_space(t.substr(hashes));
  while (heading.ends_with('#')) heading.remove_suffix(1);
  return std::string(trim_white_space(heading));
}

// The first character boundary at or after `at`.
std::size_t boundary_at_or_after(std::string_view text, std::size_t at) {
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace

void flush_chunk(const std::string& heading, std::string& buffer, std::vector<Chunk>& chunks) {
  const std::string_view text = trim_white_space(buffer);
  if (!text.empty()) chunks.push_back(Chunk{heading, std::string(text)});
  buffer.clear();
}

std::vector<Chunk> chunk_markdown(std::string_view text) {
  std::vector<Chunk> chunks;
  std::string heading;
  std::string buffer;
  bool in_fence = false;
  for (const auto line : split_text_lines(text)) {
    const std::string_view t = trim_start_white_space(line);
    const bool fence = is_fence_line(t);
    if (fence) in_fence = !in_fence;
    if (!fence && !in_fence) {
      if (auto next = heading_of(t)) {
        flush_chunk(heading, buffer, chunks);
        heading = std::move(*next);
        continue;
      }
    }
    // Tested before the line is added, so the blank line that ends a chunk is dropped, while one
    // that comes earlier stays in the text.
    if (buffer.size() >= kBlankLineFlushBytes && t.empty()) {
      flush_chunk(heading, buffer, chunks);
      continue;
    }
    buffer.append(line);
    buffer += '\n';
    // Cut from a moving start and drop the front once, so a 2 MiB line costs one pass.
    std::size_t start = 0;
    // 4,500 ASCII bytes are cut at 1,000, 2,000 and 3,000; the last 1,500 stay in the buffer for
    // the next lines to join.
    while (buffer.size() - start > kMaxBufferBytes) {
      const std::size_t cut = boundary_at_or_after(buffer, start + kCutBytes);
      std::string front = buffer.substr(start, cut - start);
      flush_chunk(heading, front, chunks);
      start = cut;
    }
    buffer.erase(0, start);
  }
  flush_chunk(heading, buffer, chunks);
  return chunks;
}

}  // namespace zelt::workspace
