#pragma once
// The listing of one workspace folder, one level deep, for the workspace views.
#include <string_view>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::workspace {

// {entries, root}: the folder's entries that are not hidden, sorted, and the
// root as joined. A missing folder lists empty, except the root, which is
// made; something that is no folder throws Other "Not a directory".
Json list_workspace_folder(const Core& core, std::string_view path);

}  // namespace zelt::workspace
