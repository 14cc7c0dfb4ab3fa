/*
 * Keeps each opened folder's descriptor under its relative path, so later files in that folder
 * skip the walk from the root.
 */
#include "sync/tree/tree_folders.h"

#include <cerrno>
#include <span>

#include "core/error.h"

namespace zelt::sync {

FolderPlace TreeFolders::place(std::string_view rel, WhenMissing missing) {
  auto names = tree_path_names(rel);
  if (names.empty()) throw AppError::io_errno(EISDIR);
  std::span<const std::string> folders(names.data(), names.size() - 1);
  std::string folder = join_tree_path(folders);
  if (auto it = folders_.find(folder); it != folders_.end()) return FolderPlace{it->second.get(), names.back()};
  if (!root_dir_.valid()) root_dir_ = open_tree_root(root_);
  auto dir = open_tree_folder(root_dir_.get(), folders, missing, rel);
  // A missing folder is not remembered, so a later call can find or make it.
  if (!dir.valid()) return FolderPlace{-1, names.back()};
  // Taken before the move below empties `dir`.
  const int fd = dir.get();
  folders_.emplace(std::move(folder), std::move(dir));
  return FolderPlace{fd, names.back()};
}

}  // namespace zelt::sync
