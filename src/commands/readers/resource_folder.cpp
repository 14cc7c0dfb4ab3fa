/*
 * Turns a failure to resolve the resource folder into an empty result, so the reader commands go
 * on without it.
 */
#include "commands/readers/resource_folder.h"

#include <exception>

namespace zelt::commands {

std::optional<std::filesystem::path> command_resource_dir(const Core& core) {
  try {
    return core.paths().resource_dir();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace zelt::commands
