#include "program/linux_model_search.h"

#include <cstdlib>
#include <system_error>

#include "core/utf8_text.h"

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
  return inputs;
}

}  // namespace zelt::program
