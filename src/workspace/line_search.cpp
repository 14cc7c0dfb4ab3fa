/*
 * Finds the lines of workspace text files that contain a text, whatever the case of either. The
 * query is lower-cased once and handed down a recursive folder walk, which reads one accepted file
 * at a time and scans it line by line. All levels of the recursion append to the same vector, and
 * its size against the limit is what ends the walk early.
 */
#include "workspace/line_search.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/unicode_text.h"
#include "workspace/file_kinds.h"
#include "workspace/folder_entries.h"
#include "workspace/text_file.h"
#include "workspace/workspace_path.h"

namespace zelt::workspace {

namespace {

constexpr std::size_t kDefaultLimit = 50;
constexpr off_t kMaxFileBytes = 1'000'000;
constexpr std::size_t kMaxLineBytes = 240;
constexpr std::string_view kEllipsis = "\u2026";

bool is_searched_file(const FolderEntry& entry) {
  // The size comes from the entry's metadata, so a file of 1,000,001 bytes is skipped without
  // being opened.
  if (!S_ISREG(entry.own.st_mode) || entry.own.st_size > kMaxFileBytes) return false;
  const auto extension = lower_extension(entry.path.filename());
  return extension && is_searchable_text_extension(*extension);
}

void grep_text(std::string_view text, const std::string& path, std::string_view lower_query, std::size_t limit,
               std::vector<GrepMatch>& found) {
  std::uint32_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    if (found.size() >= limit) return;
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only the yes or no of the match is used, never its position, because full lower-casing can
    // change byte lengths; the answer shows the line as written.
    if (unicode::lower_full(line).find(lower_query) != std::string::npos)
      found.push_back(GrepMatch{path, number, shortened_line(line)});
  }
}

}  // namespace

Json GrepMatch::to_json() const {
  Json out = Json::object();
  out["path"] = path;
  out["line_number"] = line_number;
  out["line"] = line;
  return out;
}

std::string shortened_line(std::string_view line) {
  if (line.size() <= kMaxLineBytes) return std::string(line);
  std::size_t cut = kMaxLineBytes;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return std::string(line.substr(0, cut)) + std::string(kEllipsis);
}

void grep_workspace_dir(const std::filesystem::path& folder, const std::filesystem::path& root,
                        std::string_view lower_query, std::size_t limit, std::vector<GrepMatch>& found) {
  if (found.size() >= limit) return;
  visit_folder_entries(
      folder,
      [&](const FolderEntry& entry) {
        if (S_ISDIR(entry.own.st_mode)) {
          grep_workspace_dir(entry.path, root, lower_query, limit, found);
        } else if (is_searched_file(entry)) {
          if (auto text = read_regular_text_file(entry.path))
            grep_text(*text, workspace_relative_text(entry.path, root), lower_query, limit, found);
        }
        return true;
      },
      [&] { return found.size() < limit; });
}

std::vector<GrepMatch> grep_workspace(const Core& core, std::string_view query, std::optional<std::uint32_t> limit) {
  const WorkspacePath at = resolve_workspace_path(core, "");
  const std::string lower_query = unicode::lower_full(query);
  std::vector<GrepMatch> found;
  // An empty text is found in every line, so without this return an empty query would match them
  // all.
  if (lower_query.empty()) return found;
  const std::size_t bound = !limit ? kDefaultLimit : *limit == 0 ? 1 : *limit;
  grep_workspace_dir(at.target, at.root, lower_query, bound, found);
  return found;
}

}  // namespace zelt::workspace
