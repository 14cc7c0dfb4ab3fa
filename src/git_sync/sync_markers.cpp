/*
 * Treats a marker as one file directly below the sync folder; the functions share nothing but the
 * disk.
 */
#include "git_sync/sync_markers.h"

#include <system_error>

#include "core/files.h"

namespace zelt::git_sync {

bool marker_exists(const std::filesystem::path& sync_dir, std::string_view name) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present; a failed check
  // gives false.
  return std::filesystem::exists(std::filesystem::symlink_status(sync_dir / name, ec));
}

std::optional<std::string> read_marker(const std::filesystem::path& sync_dir, std::string_view name) {
  return read_file(sync_dir / name);
}

void write_marker(const std::filesystem::path& sync_dir, std::string_view name, std::string_view text) {
  try {
    write_file_atomic(sync_dir / name, text);
  } catch (const std::exception&) {
  }
}

void remove_marker(const std::filesystem::path& sync_dir, std::string_view name) {
  std::error_code ec;
  std::filesystem::remove(sync_dir / name, ec);
}

}  // namespace zelt::git_sync
