#pragma once
// Paths the page names (asset URLs, file-service calls) are only honoured
// inside fixed folders of the application-data directory. Both sides are
// compared canonical, so ".." and symlinks cannot lead out.
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelt::desktop {

// "*" matches one path segment, "**" any number of segments (none included);
// other segments match literally. Both texts are absolute "/"-separated paths.
bool glob_match(std::string_view pattern, std::string_view path);

// Replaces a leading "$APPDATA" by the folder.
std::string expand_app_data(std::string_view pattern, const std::filesystem::path& app_data);

struct ScopeRefusal {
  int status;           // 403 outside the scope, 404 when the file does not exist
  std::string message;
};
using ScopeResult = std::variant<std::filesystem::path, ScopeRefusal>;

// The canonical file an asset URL's path names when it matches one of the
// patterns; refused with "asset protocol not configured to allow the path: {}".
ScopeResult resolve_asset_path(const std::vector<std::string>& patterns, const std::filesystem::path& app_data,
                               std::string_view requested);

// A path for the file service: absolute, no "..", and (after resolving the
// symlinks of its existing part) the data directory or below it. The target
// itself need not exist. Throws AppError Other "forbidden path: {}".
std::filesystem::path resolve_in_data_dir(const std::filesystem::path& app_data, std::string_view requested);

// Whether the path has a ".." segment.
bool has_parent_segment(std::string_view path);

}  // namespace zelt::desktop
