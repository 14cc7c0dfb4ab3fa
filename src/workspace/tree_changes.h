#pragma once
// Changes to the workspace tree itself: making folders, removing files and
// folders, and moving them.
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::workspace {

// Makes the folder with its parents; an existing folder is fine, a file in its
// place throws Io.
void make_workspace_folder(const Core& core, std::string_view path);

// Removes a file, or a folder with everything inside it; a link goes itself and
// is never followed. The workspace folder itself (however it is spelled) throws
// Other "The workspace folder itself cannot be deleted." and nothing goes, since
// it holds every space's files. A missing path throws NotFound with the path.
void delete_workspace_path(const Core& core, std::string_view path);

// Moves `from` to `to` in one rename, never over anything already at `to` (a
// link there, even one leading nowhere, counts): Other "Already exists: {to}".
// A missing source throws NotFound with `from`; a failed rename (a folder into
// itself) throws Io.
void rename_workspace_path(const Core& core, std::string_view from, std::string_view to);

}  // namespace zelt::workspace
