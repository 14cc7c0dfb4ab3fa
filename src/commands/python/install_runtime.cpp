/*
 * Runs the install as one background task, from setting the state's flag to clearing it. The lock
 * file is fetched first because it names the package files and their hashes, and the marker is
 * written last because it is what makes the folder count as installed. A step that fails throws
 * past the rest, and the task's outer function turns the exception into the error text that the
 * state keeps.
 */
#include "commands/python/install_runtime.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "commands/python/fetch_runtime_file.h"
#include "commands/python/install_state.h"
#include "commands/python/lock_packages.h"
#include "commands/python/older_versions.h"
#include "commands/python/part_file.h"
#include "commands/python/runtime_dir.h"
#include "commands/python/runtime_status.h"
#include "commands/python/runtime_version.h"
#include "core/error.h"
#include "core/files.h"

namespace zelt::python {

namespace fs = std::filesystem;

namespace {

// Expects the lock file to be in the folder already. A read or parse failure becomes an AppError
// with the plain message, which ends up as the install's error.
Json read_lock_file(Core& core, const fs::path& dir) {
  return core.run_blocking([&] {
    std::string text;
    try {
      text = read_file_or_throw(dir / std::string(RUNTIME_CORE_FILES[0]));
    } catch (const AppError& e) {
      throw AppError::other(e.message());
    }
    try {
      return Json::parse(text);
    } catch (const Json::exception& e) {
      throw AppError::other(e.what());
    }
  });
}

// "installed.json", compact: the core files in their order, then the package files.
std::string installed_marker(const std::vector<LockFileEntry>& packages) {
  Json files = Json::array();
  for (auto name : RUNTIME_CORE_FILES) files.push_back(std::string(name));
  for (const auto& entry : packages) files.push_back(entry.file_name);
  Json marker = Json::object();
  marker["files"] = std::move(files);
  marker["version"] = std::string(PYTHON_RUNTIME_VERSION);
  return dump_compact(marker);
}

void run_install_steps(Core& core) {
  const fs::path dir = python_runtime_dir(core);
  core.run_blocking([&] {
    try {
      create_dirs(dir);
    } catch (const AppError& e) {
      throw AppError::other(e.message());
    }
  });
  FetchContext ctx = install_fetch_context(core);
  const auto& pins = core.config().python.core_sha256;

  // `pins` runs parallel to `RUNTIME_CORE_FILES`: entry i is the hash of file i. Entry 0 is the
  // lock file, so the loop below starts at 1.
  fetch_runtime_file(std::string(RUNTIME_CORE_FILES[0]), pins[0], ctx);
  const std::vector<LockFileEntry> packages = resolve_lock_packages(read_lock_file(core, dir));
  for (std::size_t i = 1; i < RUNTIME_CORE_FILES.size(); ++i)
    fetch_runtime_file(std::string(RUNTIME_CORE_FILES[i]), pins[i], ctx);
  for (const auto& entry : packages) fetch_runtime_file(entry.file_name, entry.sha256, ctx);

  // Written whole or not at all: a torn marker would count as installed for
  // good and never be repaired.
  core.run_blocking([&] {
    try {
      write_file_atomic(dir / std::string(kInstalledMarker), installed_marker(packages));
    } catch (const AppError& e) {
      throw AppError::other(e.message());
    }
  });
  // Comes after the marker, so an install that fails earlier leaves the older versions in place.
  core.run_blocking([&] { remove_older_runtime_versions(dir.parent_path()); });
}

}  // namespace

// Catches everything, since an exception that got past `finish` would leave the installing flag
// set and `try_start` would refuse each later install.
void install_python_runtime(Core& core) {
  std::optional<std::string> error;
  try {
    run_install_steps(core);
  } catch (const AppError& e) {
    error = e.message();
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "the install stopped for an unknown reason";
  }
  // The state is finished before the status is built, so the last event shows the install as
  // ended, with its error if there is one.
  core.state<PythonInstallState>().finish(std::move(error));
  emit_runtime_status(core, build_runtime_status(core));
}

void start_python_runtime_install(Core& core) {
  // An installed folder is never checked or repaired.
  if (is_python_runtime_installed(core)) return;
  // The flag is taken before the task is spawned, so two calls close together cannot start two
  // installs.
  if (!core.state<PythonInstallState>().try_start()) return;
  core.tasks().spawn([&core] { install_python_runtime(core); });
}

}  // namespace zelt::python
