#include "program/linux_model_search.h"

#include <cstdlib>
#include <system_error>

#include "core/utf8_text.h"
#include "platform/linux_paths.h"

namespace zelt::program {

ai::ModelSearchInputs process_model_search_inputs() {
  ai::ModelSearchInputs inputs;
  if (const char* value = std::getenv("ZELT_MODEL_DIR"); value && is_valid_utf8(value))
    inputs.model_dir_variable = value;
  std::error_code ec;
  inputs.working_dir = std::filesystem::current_path(ec);
  if (ec) inputs.working_dir.clear();
  // As the system reports it: the link's target, not resolved any further.
  inputs.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) inputs.executable.clear();
  try {
    inputs.user_dir = platform::XdgAppPaths("zelt").app_data_dir() / "models";
  } catch (const std::exception&) {
    // No home: no folder of the person's own.
  }
  return inputs;
}

}  // namespace zelt::program
