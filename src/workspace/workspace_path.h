#pragma once
// The one path rule of the workspace: where a workspace-relative path that the
// page (or the shell-command runner) names leads, and which paths are refused.
// Every workspace operation resolves its paths here first and then works on
// the joined target only.
#include <filesystem>
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::workspace {

struct WorkspacePath {
  // <data>/workspace, as joined (not canonical): listed paths are relative to it.
  std::filesystem::path root;
  // The root joined with the path ("" and "." are the root itself).
  std::filesystem::path target;
};

// Creates the root (0777 before the file-creation mask, with its parents)
// before anything else, so even a refused call leaves it in place; refuses a
// path holding ".." anywhere (Other "Invalid path: contains '..'") and one
// whose target, or its nearest existing ancestor, lies outside the canonical
// root (Other "Path escapes workspace directory"). A target that is a link to
// nothing yet is judged by where it leads, so a later write cannot create a
// file outside through it. An absolute path replaces the root in the join and
// is judged the same way. Throws Other "Failed to get app data dir", or Io.
WorkspacePath resolve_workspace_path(const Core& core, std::string_view path);
WorkspacePath resolve_workspace_path(const std::filesystem::path& data_dir, std::string_view path);

// Whether the path names something, links followed; an unanswerable question
// counts as no.
bool exists_following(const std::filesystem::path& path);

// Where a link at the path's own name leads: followed hop by hop, each
// target taken against its link's folder, to the first name that is no link;
// the path itself when it is none. Throws Io after 40 hops.
std::filesystem::path follow_final_links(std::filesystem::path path);

// A path below the root as the page reads it: the components after the
// root's, "/" between them, invalid UTF-8 replaced by U+FFFD; the whole path
// when it does not lie under the root.
std::string workspace_relative_text(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace zelt::workspace
