#pragma once
// The runtime folder under the application-data directory, the marker that
// makes it an installed runtime, and the application's own copy of the runtime.
#include <filesystem>
#include <optional>

#include "core/core.h"

namespace zelt::python {

// <data>/pyodide/314.0.7. Throws AppError Other with the path service's own
// text ("unknown path") when the per-user folder is unknown.
std::filesystem::path python_runtime_dir(const Core& core);
// Whether "installed.json" in the runtime folder is a regular file; false when
// the folder cannot be determined.
bool is_python_runtime_installed(const Core& core);
// The application's resource folder; throws AppError Other "unknown path"
// when it cannot be determined.
std::filesystem::path resolve_resource_dir(const Core& core);
// <resources>/pyodide/314.0.7 when it is a directory (links followed): the
// application carries its own copy of the runtime. None otherwise.
std::optional<std::filesystem::path> own_runtime_copy_dir(const Core& core);

}  // namespace zelt::python
