#pragma once
// The guard of the commands that name paths in the application-data
// directory which may not exist yet (photo staging folders, the photo
// document's output): no ".." component, and the nearest existing ancestor,
// canonical, inside the data directory. The path itself comes back as
// received: with no ".." and its existing part inside, whatever is created
// below it stays inside.
#include <string>
#include <string_view>

#include "core/core.h"

namespace zelt::documents {

// Creates the data directory when missing (a failure there is left to the
// next step). Throws AppError Other "Failed to get app data dir", Io with the
// system's text (canonicalising the data directory), Other "Access denied:
// parent traversal", "Invalid path" (no ancestor exists) or "Access denied:
// path outside app data directory".
std::string guard_app_data_path(const Core& core, std::string_view path);

}  // namespace zelt::documents
