#include "commands/python/runtime_status.h"

#include <exception>
#include <string>

#include "commands/python/install_state.h"
#include "commands/python/runtime_dir.h"
#include "commands/python/runtime_version.h"

namespace zelt::python {

Json build_runtime_status(Core& core) {
  const auto state = core.state<PythonInstallState>().snapshot();
  // Tested after the lock is released: a file check never waits under it.
  const bool installed = is_python_runtime_installed(core);
  Json status = Json::object();
  status["installed"] = installed;
  status["installing"] = state.installing;
  status["done_bytes"] = state.done_bytes;
  status["total_bytes"] = RUNTIME_TOTAL_BYTES;
  status["error"] = state.error ? Json(*state.error) : Json(nullptr);
  status["version"] = std::string(PYTHON_RUNTIME_VERSION);
  return status;
}

void emit_runtime_status(Core& core, const Json& status) {
  // The page may be gone; progress is not worth failing an install for.
  try {
    core.events().emit(kRuntimeEvent, status);
  } catch (const std::exception&) {
  }
}

void add_done_bytes(Core& core, std::uint64_t count) { core.state<PythonInstallState>().add_done_bytes(count); }

}  // namespace zelt::python
