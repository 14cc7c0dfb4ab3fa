/*
 * Reads what an extraction run left on disk: its Markdown files, the pictures they link to and the
 * page count. The Markdown search walks the output folder, logs what it meets and appends to the
 * caller's list, which can then be sorted largest first. Pictures come from links in the text, or
 * from a listing of the images folder when no link yields one. Pages are counted from the highest
 * page index found by plain text search, without parsing the list as JSON. File system errors
 * mostly shorten the result instead of throwing.
 */
#include "documents/mineru/mineru_output.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "core/files.h"
#include "core/unicode_text.h"
#include "core/utf8_text.h"

namespace zelt::documents {

namespace fs = std::filesystem;

namespace {

// Group 1 is the alternative text and group 2 the link target, which is why the target's group
// number is 2.
constexpr const char* kImageLinkPattern = R"(!\[([^\]]*)\]\((images/[^)]+)\))";
constexpr const char* kFallbackImageLinkPattern = R"(images/[a-f0-9]+\.jpg)";

// Gives back a heap object that the caller owns, or null when the pattern does not compile.
const RE2* compile(const char* text) {
  RE2::Options options;
  options.set_log_errors(false);
  auto* re = new RE2(text, options);
  if (re->ok()) return re;
  delete re;
  return nullptr;
}

// Compares whole components: "images/../a.png" is caught, while "images/a..b.png" passes.
bool has_parent_component(std::string_view link) {
  std::size_t pos = 0;
  for (;;) {
    const auto end = link.find('/', pos);
    if (link.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos) == "..") return true;
    if (end == std::string_view::npos) return false;
    pos = end + 1;
  }
}

// The comparison is case-sensitive, so "a.JPG" is not listed.
bool is_listed_picture(const fs::path& name) {
  const std::string ext = name.extension().native();
  return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

// Keeps links in text order and only those whose file exists; a picture linked twice appears
// twice.
std::vector<ExtractedImage> linked_images(std::string_view markdown, const fs::path& markdown_dir) {
  const ImageLinkPattern& link = compile_image_link_pattern();
  std::vector<ExtractedImage> out;
  if (!link.pattern) return out;
  re2::StringPiece input(markdown.data(), markdown.size());
  // Room for the whole match and two groups, the most that either pattern asks for.
  re2::StringPiece groups[3];
  std::size_t start = 0;
  while (start <= markdown.size() &&
         link.pattern->Match(input, start, markdown.size(), RE2::UNANCHORED, groups, link.link_group + 1)) {
    const re2::StringPiece whole = groups[0];
    const std::string_view target(groups[link.link_group].data(), groups[link.link_group].size());
    const auto whole_end = static_cast<std::size_t>(whole.data() - markdown.data()) + whole.size();
    // An empty match moves on by one byte, otherwise the same place would match forever.
    start = whole.empty() ? whole_end + 1 : whole_end;
    if (has_parent_component(target)) continue;
    const fs::path joined = markdown_dir / fs::path(std::string(target));
    std::error_code ec;
    if (fs::exists(joined, ec)) out.push_back(ExtractedImage{path_text(joined), std::string(target)});
  }
  return out;
}

// Entries come in directory order, which is unspecified. The reference is built as "images/" plus
// the name, the form a link in the text would have.
std::vector<ExtractedImage> listed_images(const fs::path& images_dir) {
  std::vector<ExtractedImage> out;
  std::error_code ec;
  fs::directory_iterator it(images_dir, ec);
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& entry = it->path();
    if (!is_listed_picture(entry.filename())) continue;
    out.push_back(ExtractedImage{path_text(entry), "images/" + path_text(entry.filename())});
  }
  return out;
}

// The code point at `pos` and its length, or length 0 when the bytes there are not UTF-8.
std::size_t code_point_at(std::string_view text, std::size_t pos, char32_t& c) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  // The lead byte's high bits give the length, and the mask below strips them. For C3 A9 the
  // length is 2, C3 & 1F leaves 3, and adding the low six bits of A9 gives E9.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || pos + length > text.size()) return 0;
  c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  return length;
}

}  // namespace

// Results are appended, so `found` keeps what it already holds. A folder at the depth limit is
// named in the log but not opened.
void collect_markdown_files(Logger& log, const fs::path& dir, int depth, std::vector<fs::path>& found) {
  if (depth >= kMarkdownSearchDepth) return;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return;
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const fs::path entry = dir / it->path().filename();
    std::error_code stat_ec;
    // Links are not followed, so a link to a folder is not descended into and cannot cause a loop;
    // a link whose own name ends in ".md" is still collected.
    const fs::file_status status = fs::symlink_status(entry, stat_ec);
    if (stat_ec) continue;
    const std::string name = path_text(entry.filename());
    if (fs::is_directory(status)) {
      log.info(kMineruLogTarget, "[MinerU dump] {}{}/", indent, name);
      collect_markdown_files(log, entry, depth + 1, found);
      continue;
    }
    std::uintmax_t size = 0;
    if (fs::is_regular_file(status)) {
      size = fs::file_size(entry, stat_ec);
      if (stat_ec) size = 0;
    } else if (fs::is_symlink(status)) {
      // The link's own size, as its own metadata gives it.
      size = fs::read_symlink(entry, stat_ec).native().size();
    }
    log.info(kMineruLogTarget, "[MinerU dump] {}{} ({} bytes)", indent, name, size);
    if (entry.extension() == ".md") found.push_back(entry);
  }
}

// Sizes are read once before sorting, so the comparison stays consistent even if a file changes
// meanwhile. A file whose size cannot be read counts as 0, and equal sizes keep their order.
void sort_by_file_size_desc(std::vector<fs::path>& files) {
  std::vector<std::pair<std::uintmax_t, fs::path>> sized;
  sized.reserve(files.size());
  for (auto& file : files) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(file, ec);
    sized.emplace_back(ec ? 0 : size, std::move(file));
  }
  std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = 0; i < files.size(); ++i) files[i] = std::move(sized[i].second);
}

// Compiled on first use and kept for the life of the process. Group 0 of the fallback is the whole
// match, as that pattern has no groups. If neither compiles, the pattern is null and the link
// search finds nothing.
const ImageLinkPattern& compile_image_link_pattern() {
  static const ImageLinkPattern pattern = [] {
    if (const RE2* first = compile(kImageLinkPattern)) return ImageLinkPattern{first, 2};
    return ImageLinkPattern{compile(kFallbackImageLinkPattern), 0};
  }();
  return pattern;
}

std::vector<ExtractedImage> collect_markdown_images(std::string_view markdown, const fs::path& markdown_dir) {
  const fs::path images_dir = markdown_dir / "images";
  std::error_code ec;
  if (!fs::exists(images_dir, ec)) return {};
  auto images = linked_images(markdown, markdown_dir);
  // Also reached when the text has links but each was refused or points to a missing file.
  if (images.empty()) images = listed_images(images_dir);
  return images;
}

// `key_position` must be where the key starts. White space may follow the key, then at least one
// digit; "-1" or a quoted number gives no value.
std::optional<std::uint64_t> parse_page_idx_value(std::string_view text, std::size_t key_position) {
  std::size_t pos = key_position + kPageIdxKey.size();
  while (pos < text.size()) {
    char32_t c = 0;
    const std::size_t n = code_point_at(text, pos, c);
    if (n == 0 || !unicode::is_white_space(c)) break;
    pos += n;
  }
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
    const auto digit = static_cast<std::uint64_t>(text[pos] - '0');
    // Tests before multiplying, so a number too large for 64 bits gives no value instead of
    // wrapping.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// Takes the maximum, not the last value, so the entries need not be in page order; occurrences
// without a number are passed over.
std::optional<std::uint64_t> find_max_page_idx(std::string_view text) {
  std::optional<std::uint64_t> best;
  for (std::size_t at = text.find(kPageIdxKey); at != std::string_view::npos; at = text.find(kPageIdxKey, at + 1)) {
    const auto value = parse_page_idx_value(text, at);
    if (value && (!best || *value > *best)) best = value;
  }
  return best;
}

// A missing list gives 0, but one that exists without a usable index gives 1. Indices count from
// 0, so a highest index of 4 means 5 pages.
std::uint64_t count_content_list_pages(const fs::path& content_list) {
  std::error_code ec;
  if (!fs::exists(content_list, ec)) return 0;
  // Read as text: an unreadable or ill-formed list counts as empty.
  std::string text = read_file(content_list).value_or(std::string());
  if (!is_valid_utf8(text)) text.clear();
  const auto max = find_max_page_idx(text);
  return max ? *max + 1 : 1;
}

}  // namespace zelt::documents
