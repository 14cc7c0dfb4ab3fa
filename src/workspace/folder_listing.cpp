/*
 * Resolves the path, collects one level of the folder through visit_folder_entries, sorts the
 * entries and turns them into JSON with paths made against the workspace root.
 */
#include "workspace/folder_listing.h"

#include <system_error>
#include <vector>

#include "core/core.h"
#include "core/error.h"
#include "core/files.h"
#include "core/utf8_text.h"
#include "workspace/folder_entries.h"
#include "workspace/workspace_entry.h"
#include "workspace/workspace_path.h"

namespace zelt::workspace {

Json list_workspace_folder(const Core& core, std::string_view path) {
  const WorkspacePath at = resolve_workspace_path(core, path);
  const std::string_view trimmed = trim_white_space(path);
  const bool root_request = trimmed.empty() || trimmed == ".";
  std::vector<WorkspaceEntry> entries;
  std::error_code ec;
  // An error while checking also answers false, so such a folder lists empty instead of throwing,
  // unless it is the root.
  const bool exists = std::filesystem::exists(at.target, ec);
  if (!exists && root_request) create_dirs(at.target);
  // `exists` keeps its value from before create_dirs, so the root just made gets in through
  // root_request and passes the same directory check.
  if (exists || root_request) {
    if (!std::filesystem::is_directory(at.target, ec)) throw AppError::other("Not a directory");
    visit_folder_entries(at.target, [&](const FolderEntry& entry) {
      entries.push_back(make_entry(entry.path, entry.own, at.root));
      return true;
    });
    sort_entries(entries);
  }
  Json listing = Json::object();
  listing["entries"] = Json::array();
  for (const auto& entry : entries) listing["entries"].push_back(entry.to_json());
  listing["root"] = path_text(at.root);
  return listing;
}

}  // namespace zelt::workspace
