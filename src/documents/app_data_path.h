#pragma once
// The guard of every command that works on an existing file of the
// application-data directory: the page's path becomes the canonical path of
// something inside that directory, or the call is refused. Later work uses the
// canonical path only, never the text as received.
#include <filesystem>
#include <string_view>

#include "core/core.h"

namespace zelt::documents {

// The data directory with every link, "." and ".." resolved. Throws AppError Io
// with the system's text (for example while the directory does not exist yet).
std::filesystem::path canonical_data_dir(const std::filesystem::path& data_dir);

// The canonical path that `path` names (a relative one taken from the working
// directory) when it exists inside the data directory, the directory itself
// included; files and folders alike. Throws AppError Other "Failed to get app
// data dir", Io, NotFound "File not found: {path as received}" or Other
// "Access denied: path outside app data directory".
std::filesystem::path resolve_existing_app_data_path(const Core& core, std::string_view path);

}  // namespace zelt::documents
