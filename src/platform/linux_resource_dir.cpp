/*
 * Finds the shared folder relative to the running executable; canonical fails when that folder
 * does not exist, which also gives none.
 */
#include "platform/linux_resource_dir.h"

#include <system_error>

namespace zelt::platform {

std::optional<std::filesystem::path> resolve_resource_dir() {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return std::nullopt;
  auto dir = std::filesystem::canonical(program.parent_path() / ".." / "share" / "zelt", ec);
  if (ec) return std::nullopt;
  return dir;
}

}  // namespace zelt::platform
