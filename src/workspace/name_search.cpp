/*
 * Lists workspace entries by name: a recursive walk collects the matches into one shared vector,
 * and the sort runs once at the end, over the whole result.
 */
#include "workspace/name_search.h"

#include "core/unicode_text.h"
#include "workspace/folder_entries.h"
#include "workspace/workspace_path.h"

namespace zelt::workspace {

void walk_workspace_names(const std::filesystem::path& folder, const std::filesystem::path& root,
                          std::string_view lower_query, std::vector<WorkspaceEntry>& found) {
  visit_folder_entries(folder, [&](const FolderEntry& entry) {
    WorkspaceEntry listed = make_entry(entry.path, entry.own, root);
    if (lower_query.empty() || unicode::lower_full(listed.name).find(lower_query) != std::string::npos)
      found.push_back(std::move(listed));
    // Descent does not depend on the match above: a folder "docs" that fails the query "pump" is
    // still entered, so "docs/pump.txt" is found.
    if (S_ISDIR(entry.own.st_mode)) walk_workspace_names(entry.path, root, lower_query, found);
    return true;
  });
}

std::vector<WorkspaceEntry> search_workspace_names(const Core& core, std::string_view query) {
  const WorkspacePath at = resolve_workspace_path(core, "");
  std::vector<WorkspaceEntry> found;
  walk_workspace_names(at.target, at.root, unicode::lower_full(query), found);
  sort_entries(found);
  return found;
}

}  // namespace zelt::workspace
