#pragma once
// Where the application's resources are on Linux: <folder of the running
// program>/../share/zelt, which is versions/<v>/share/zelt in the installed
// layout; a build tree has none.
#include <filesystem>
#include <optional>

namespace zelt::platform {

// The folder resolved to its real path; none when it cannot be determined.
std::optional<std::filesystem::path> resolve_resource_dir();

}  // namespace zelt::platform
