#pragma once
// Finding lines of the workspace's text files that contain a text, over the
// whole tree on disk, bounded by a number of matches.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::workspace {

struct GrepMatch {
  std::string path;  // relative to the workspace root
  std::uint32_t line_number = 0;  // the first line is 1
  std::string line;  // as in the file, without its line ending, cut when long

  // {path, line_number, line}, in that order.
  Json to_json() const;
};

// The line as answered: whole up to 240 bytes, else its first 240 bytes cut
// back to a character boundary, followed by "…".
std::string shortened_line(std::string_view line);

// Appends the matching lines of the text files below `folder`, depth first in
// the file system's order, until `found` holds `limit` matches; the count is
// checked as a folder is begun, before each entry and before each line. Only
// regular files are read (a link or a pipe is passed over), of the searchable
// text extensions and at most 1,000,000 bytes; files that are not UTF-8 are
// passed over silently. Throws Io on any folder, entry or metadata failure.
void grep_workspace_dir(const std::filesystem::path& folder, const std::filesystem::path& root,
                        std::string_view lower_query, std::size_t limit, std::vector<GrepMatch>& found);

// The matches of the whole workspace in the order found; none for an empty
// query; at most `limit` (50 when absent, 1 for 0).
std::vector<GrepMatch> grep_workspace(const Core& core, std::string_view query, std::optional<std::uint32_t> limit);

}  // namespace zelt::workspace
