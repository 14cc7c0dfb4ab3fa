/*
 * Builds the runtime's paths from the core's settings and tests the disk for them. The path
 * builders throw when their base folder is unknown; the two tests catch that AppError and answer
 * false or none.
 */
#include "commands/python/runtime_dir.h"

#include <exception>
#include <string>
#include <system_error>

#include "commands/python/runtime_version.h"
#include "core/error.h"

namespace zelt::python {

namespace fs = std::filesystem;

fs::path python_runtime_dir(const Core& core) {
  fs::path data;
  try {
    data = core.paths().app_data_dir();
  } catch (const std::exception& e) {
    // Rethrown as AppError, the type that is_python_runtime_installed catches.
    throw AppError::other(e.what());
  }
  return data / "pyodide" / std::string(PYTHON_RUNTIME_VERSION);
}

bool is_python_runtime_installed(const Core& core) {
  try {
    // With an error code the test gives false for a path it cannot examine instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(python_runtime_dir(core) / std::string(kInstalledMarker), ec);
  } catch (const AppError&) {
    return false;
  }
}

fs::path resolve_resource_dir(const Core& core) {
  const fs::path& dir = core.config().python.resource_dir;
  if (dir.empty()) throw AppError::other("unknown path");
  return dir;
}

std::optional<fs::path> own_runtime_copy_dir(const Core& core) {
  try {
    fs::path copy = resolve_resource_dir(core) / "pyodide" / std::string(PYTHON_RUNTIME_VERSION);
    std::error_code ec;
    if (fs::is_directory(copy, ec)) return copy;
  } catch (const AppError&) {
  }
  return std::nullopt;
}

}  // namespace zelt::python
