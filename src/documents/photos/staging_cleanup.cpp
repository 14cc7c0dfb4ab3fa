#include "documents/photos/staging_cleanup.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/error.h"
#include "documents/app_data_guard.h"
#include "documents/app_data_path.h"

namespace zelt::documents {

namespace {

namespace fs = std::filesystem;

// The path's part below the data directory: its folder resolved (the guard
// found it inside), its own name kept as given so that a link there is judged
// by its name.
fs::path below_data_dir(const fs::path& path, const fs::path& root) {
  fs::path absolute = fs::absolute(path).lexically_normal();
  if (!absolute.has_filename()) absolute = absolute.parent_path();
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
  if (ec) throw AppError::io_errno(ec.value());
  return (folder / absolute.filename()).lexically_relative(root);
}

bool names_staging_folder(const fs::path& relative) {
  for (const auto& component : relative)
    if (component == kPhotoStagingName) return true;
  return false;
}

}  // namespace

void remove_staging_folder(const Core& core, std::string_view staging_dir) {
  guard_app_data_path(core, staging_dir);
  const fs::path path(staging_dir);
  const fs::path root = canonical_data_dir(resolve_app_data_dir(core));
  if (!names_staging_folder(below_data_dir(path, root)))
    throw AppError::other("Refusing to delete outside photo-staging");
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status)) return;
  if (fs::is_symlink(status)) {
    if (!fs::remove(path, ec)) throw AppError::io_errno(ec ? ec.value() : ENOENT);
    return;
  }
  if (!fs::is_directory(status)) throw AppError::io_errno(ENOTDIR);
  fs::remove_all(path, ec);
  if (ec) throw AppError::io_errno(ec.value());
}

}  // namespace zelt::documents
