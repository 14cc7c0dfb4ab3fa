/*
 * Resolves a path's parent folder and checks it against the resolved data directory before
 * anything is deleted. remove_paths acts only on what contained_path returns; is_inside_documents
 * just answers a question.
 */
#include "team/contained_removal.h"

#include <system_error>

#include "core/files.h"

namespace zelt::team {

namespace fs = std::filesystem;

std::optional<fs::path> contained_path(const fs::path& data_dir, const fs::path& path) {
  const auto name = path.filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  std::error_code ec;
  const auto root = fs::canonical(data_dir, ec);
  if (ec) return std::nullopt;
  const auto parent = fs::canonical(path.parent_path(), ec);
  if (ec || !path_is_within(parent, root)) return std::nullopt;
  // The last name is joined back unresolved, so a link is still named as itself.
  return parent / name;
}

void remove_paths(const fs::path& data_dir, const std::vector<fs::path>& paths) {
  for (const auto& path : paths) {
    // Judged just before its own removal: once `a` is gone, the parent of `a/b` no longer resolves
    // and `a/b` is skipped.
    const auto target = contained_path(data_dir, path);
    if (!target) continue;
    std::error_code ec;
    const auto type = fs::symlink_status(*target, ec).type();
    if (ec || type == fs::file_type::not_found) continue;
    if (type == fs::file_type::directory)
      fs::remove_all(*target, ec);
    else
      fs::remove(*target, ec);
  }
}

bool is_inside_documents(const fs::path& data_dir, const fs::path& file_path) {
  if (!file_path.is_absolute()) return false;
  std::error_code ec;
  const auto documents = fs::canonical(data_dir / "documents", ec);
  if (ec) return false;
  // The file need not exist: the existing part is resolved, the rest normalized.
  const auto resolved = fs::weakly_canonical(file_path, ec);
  if (ec || resolved == documents) return false;
  return path_is_within(resolved, documents);
}

}  // namespace zelt::team
