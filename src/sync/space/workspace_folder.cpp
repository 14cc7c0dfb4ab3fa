/*
 * Turns a space id into a folder path without touching the disk.
 */
#include "sync/space/workspace_folder.h"

#include <string>

#include "sync/tables/file_names.h"

namespace zelt::sync {

std::optional<std::filesystem::path> workspace_folder(const std::filesystem::path& data_dir,
                                                      std::string_view space_id) {
  // is_plain_file_name lets a NUL byte through, and system calls would end the path there.
  if (!is_plain_file_name(space_id) || space_id.find('\0') != std::string_view::npos) return std::nullopt;
  return data_dir / "workspace" / std::filesystem::path(std::string(space_id));
}

}  // namespace zelt::sync
