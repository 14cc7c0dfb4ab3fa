#pragma once
// Finding workspace files and folders by name, over the whole tree on disk
// (every space's folder), without the chunk index.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/workspace_entry.h"

namespace zelt {
class Core;
}

namespace zelt::workspace {

// Appends every entry below `folder` whose fully lower-cased name contains
// `lower_query` (every entry for an empty query), depth first in the file
// system's order; hidden names are passed over and links never descended.
// Throws Io on any folder, entry or metadata failure.
void walk_workspace_names(const std::filesystem::path& folder, const std::filesystem::path& root,
                          std::string_view lower_query, std::vector<WorkspaceEntry>& found);

// Every matching entry of the workspace, sorted as a listing is.
std::vector<WorkspaceEntry> search_workspace_names(const Core& core, std::string_view query);

}  // namespace zelt::workspace
