#pragma once
// Reading what the extraction program left in its output folder: the
// Markdown found by a bounded walk that never follows a link, the pictures
// the Markdown links to, and the page count from its content list.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <re2/re2.h>

#include "core/log.h"
#include "documents/extracted_text.h"

namespace zelt::documents {

inline constexpr std::string_view kMineruLogTarget = "zelt_desktop_lib::commands::files";
// The output folder is depth 0; a folder at this depth is not entered.
inline constexpr int kMarkdownSearchDepth = 7;
inline constexpr std::string_view kPageIdxKey = "\"page_idx\":";

// Appends the ".md" files under `dir` to `found`, in listing order, logging
// each entry as a "[MinerU dump]" line; never fails.
void collect_markdown_files(Logger& log, const std::filesystem::path& dir, int depth,
                            std::vector<std::filesystem::path>& found);

// Largest first by the size a link leads to (0 when unreadable); equal sizes keep their order.
void sort_by_file_size_desc(std::vector<std::filesystem::path>& files);

// The image-link pattern (the link is group 2), or the fallback whose whole
// match is the link when the first does not compile.
struct ImageLinkPattern {
  const RE2* pattern = nullptr;
  int link_group = 0;
};
const ImageLinkPattern& compile_image_link_pattern();

// The images the Markdown links to inside `markdown_dir`, else the pictures of
// its "images" folder; none when that folder does not exist.
std::vector<ExtractedImage> collect_markdown_images(std::string_view markdown, const std::filesystem::path& markdown_dir);

// The largest value after any occurrence of the key, or none.
std::optional<std::uint64_t> find_max_page_idx(std::string_view text);
// The value after the key at `key_position`: Unicode white space skipped, then
// ASCII digits read as an unsigned 64-bit number (none without digits or on overflow).
std::optional<std::uint64_t> parse_page_idx_value(std::string_view text, std::size_t key_position);

// 0 without a content list; else its largest page_idx plus 1, or 1 when it has none.
std::uint64_t count_content_list_pages(const std::filesystem::path& content_list);

}  // namespace zelt::documents
