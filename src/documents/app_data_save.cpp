#include "documents/app_data_save.h"

#include <system_error>

#include <fmt/format.h>

#include "core/error.h"
#include "core/files.h"
#include "documents/app_data_path.h"

namespace zelt::documents {

namespace fs = std::filesystem;

namespace {

bool refused_folder_name(std::string_view name) {
  return name.find("..") != std::string_view::npos || name.starts_with('/') || name.starts_with('\\');
}

bool refused_filename(std::string_view name) {
  return name.find("..") != std::string_view::npos || name.find('/') != std::string_view::npos ||
         name.find('\\') != std::string_view::npos;
}

fs::path canonical_or_io(const fs::path& path) {
  std::error_code ec;
  auto canonical = fs::canonical(path, ec);
  if (ec) throw AppError::io_errno(ec.value());
  return canonical;
}

// The folder, or the nearest part of it that exists, must resolve inside the
// data directory. Checking only the folder's parent would let a link further
// up (data/link -> elsewhere, folder "link/a/b") carry the write out.
void check_folder_inside(const fs::path& folder, const fs::path& root) {
  std::error_code ec;
  fs::path existing = folder;
  while (!fs::exists(existing, ec)) {
    if (!existing.has_parent_path() || existing.parent_path() == existing)
      throw AppError::other("Invalid file path");
    existing = existing.parent_path();
  }
  if (!path_is_within(canonical_or_io(existing), root)) throw AppError::other("Path escapes app data directory");
}

}  // namespace

fs::path save_app_data_file(const fs::path& data_dir, const std::optional<std::string>& subdir,
                            const std::string& filename, std::string_view bytes) {
  const std::string folder_name = subdir.value_or(std::string(kDefaultSaveFolder));
  if (refused_folder_name(folder_name)) throw AppError::other(fmt::format("Invalid path component: {}", folder_name));
  const auto root = canonical_data_dir(data_dir);
  const fs::path folder = data_dir / folder_name;
  check_folder_inside(folder, root);
  create_dirs(folder);
  if (refused_filename(filename)) throw AppError::other(fmt::format("Invalid filename: {}", filename));
  const fs::path target = folder / filename;
  // A link planted at the file's name would take the bytes wherever it points.
  write_file_truncating(target, bytes, FinalLink::Refuse);
  return target;
}

}  // namespace zelt::documents
