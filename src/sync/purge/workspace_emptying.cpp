#include "sync/purge/workspace_emptying.h"

#include <optional>
#include <system_error>
#include <vector>

#include "sync/space/workspace_folder.h"

namespace zelt::sync {

namespace fs = std::filesystem;

namespace {

bool is_link(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::symlink;
}

// The folder to empty, resolved, when it is a real folder inside the data
// directory reached without any link; none otherwise.
std::optional<fs::path> contained_workspace(const fs::path& data_dir, std::string_view space_id) {
  const auto folder = sync::workspace_folder(data_dir, space_id);
  if (!folder) return std::nullopt;
  if (is_link(data_dir / "workspace") || is_link(*folder)) return std::nullopt;
  std::error_code ec;
  const auto root = fs::canonical(data_dir, ec);
  if (ec) return std::nullopt;
  const auto resolved = fs::canonical(*folder, ec);
  if (ec || !fs::is_directory(fs::symlink_status(resolved, ec)) || ec) return std::nullopt;
  const auto rel = resolved.lexically_relative(root);
  if (rel.empty() || *rel.begin() == "." || *rel.begin() == "..") return std::nullopt;
  return resolved;
}

bool remove_entry(const fs::path& entry) {
  std::error_code ec;
  const auto type = fs::symlink_status(entry, ec).type();
  if (ec) return false;
  // remove_all does not follow links below the folder; a link itself goes as a file.
  if (type == fs::file_type::directory) {
    fs::remove_all(entry, ec);
    return !ec;
  }
  return fs::remove(entry, ec) && !ec;
}

}  // namespace

std::int64_t empty_workspace_folder(const fs::path& data_dir, std::string_view space_id) {
  const auto folder = contained_workspace(data_dir, space_id);
  if (!folder) return 0;
  std::vector<fs::path> entries;
  std::error_code ec;
  for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename();
    if (name == ".git" || name == ".zelt") continue;
    entries.push_back(it->path());
  }
  if (ec) return 0;
  std::int64_t removed = 0;
  for (const auto& entry : entries)
    if (remove_entry(entry)) ++removed;
  return removed;
}

}  // namespace zelt::sync
