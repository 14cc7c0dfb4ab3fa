/*
 * Gives a disk folder and an unpacked bundle the same listing and reading calls. Each call asks
 * the held folders first and goes to disk when the tree holds none, or when a held entry has no
 * bytes of its own. Held lookups raise the errno values a file system would, so callers need not
 * know which kind of tree they have.
 */
#include "sync/tree/sync_tree.h"

#include <cerrno>
#include <span>

#include "core/error.h"
#include "sync/tree/tree_readers.h"
#include "sync/tree/tree_walk.h"

namespace zelt::sync {

namespace {

// The held folder at `names`, walked as open_tree_folder walks a folder on
// disk: a file on the way fails as the system does (ENOTDIR); none when missing.
const HeldFolder* held_folder(const HeldFolder& root, std::span<const std::string> names) {
  const HeldFolder* current = &root;
  for (const auto& name : names) {
    auto it = current->entries.find(name);
    if (it == current->entries.end()) return nullptr;
    if (!it->second.folder) throw AppError::io_errno(ENOTDIR);
    current = it->second.folder.get();
  }
  return current;
}

// Goes into a folder at its own place among its siblings, so a folder "a" yields "a/x" before the
// file "a.txt", although "a.txt" sorts first as a full path. The disk listing has the same order.
void list_held(const HeldFolder& folder, const std::string& prefix, std::vector<std::string>& out) {
  for (const auto& [name, entry] : folder.entries) {
    std::string path = prefix.empty() ? name : prefix + "/" + name;
    if (entry.folder)
      list_held(*entry.folder, path, out);
    else
      out.push_back(std::move(path));
  }
}

}  // namespace

std::vector<std::string> list_files_under(const SyncTree& tree, std::string_view folder) {
  if (!tree.held()) return list_files_under(tree.root(), folder);
  auto names = tree_path_names(folder);
  std::vector<std::string> out;
  if (const auto* found = held_folder(*tree.held(), names)) list_held(*found, join_tree_path(names), out);
  return out;
}

// The pointer leads into the held folders and is good only while they live. Null covers both a
// tree without held folders and an entry whose bytes are on disk; a path the bundle lacks throws
// instead.
const std::string* held_file_bytes(const SyncTree& tree, std::string_view rel) {
  if (!tree.held()) return nullptr;
  auto names = tree_path_names(rel);
  if (names.empty()) throw AppError::io_errno(EISDIR);
  const auto* folder = held_folder(*tree.held(), std::span<const std::string>(names.data(), names.size() - 1));
  if (!folder) throw AppError::io_errno(ENOENT);
  auto it = folder->entries.find(names.back());
  if (it == folder->entries.end()) throw AppError::io_errno(ENOENT);
  if (it->second.folder) throw AppError::io_errno(EISDIR);
  return it->second.bytes ? &*it->second.bytes : nullptr;
}

std::string read_text_under(const SyncTree& tree, std::string_view rel) {
  if (const auto* bytes = held_file_bytes(tree, rel)) return *bytes;
  return read_text_under(tree.root(), rel);
}

std::string TreeFileReader::read(std::string_view rel) {
  if (const auto* bytes = held_file_bytes(tree_, rel)) return *bytes;
  auto names = tree_path_names(rel);
  if (names.empty()) throw AppError::io_errno(EISDIR);
  const std::span<const std::string> folders(names.data(), names.size() - 1);
  std::string folder = join_tree_path(folders);
  // A file at the top has the folder path "", which is also the initial `folder_`, so the
  // descriptor must be checked too. The path is stored only after the open succeeds, keeping it
  // matched to the descriptor when opening throws.
  if (!folder_fd_.valid() || folder != folder_) {
    if (!root_.valid()) root_ = open_tree_root(tree_.root());
    folder_fd_ = open_tree_folder(root_.get(), folders, WhenMissing::Fail, rel);
    folder_ = std::move(folder);
  }
  auto file = open_tree_file(folder_fd_.get(), names.back(), rel);
  return read_all(file.get());
}

}  // namespace zelt::sync
