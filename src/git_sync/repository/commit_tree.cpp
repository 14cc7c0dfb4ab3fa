/*
 * Copies the chosen files of a commit into nested in-memory folders and wraps them as a sync tree
 * with no folder on disk behind it.
 */
#include "git_sync/repository/commit_tree.h"

#include <memory>
#include <string>

namespace zelt::git_sync {

namespace {

// "a.json" and "records/t/x.json" are held; "workspace/a.txt" is not.
bool held_here(std::string_view path) {
  return path.find('/') == std::string_view::npos || path.starts_with("records/");
}

// For "records/t/x.json" the loop finds or creates "records", then "t" inside it, and the bytes
// land on the entry "x.json". Files that share a folder reuse its node.
void hold(sync::HeldFolder& root, std::string_view path, std::string bytes) {
  sync::HeldFolder* folder = &root;
  std::size_t start = 0;
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', start)) {
    auto& entry = folder->entries[std::string(path.substr(start, slash - start))];
    if (!entry.folder) entry.folder = std::make_unique<sync::HeldFolder>();
    folder = entry.folder.get();
    start = slash + 1;
  }
  folder->entries[std::string(path.substr(start))].bytes = std::move(bytes);
}

}  // namespace

sync::SyncTree held_commit_tree(const CommitReader& reader) {
  auto root = std::make_shared<sync::HeldFolder>();
  for (const std::string& path : reader.list("")) {
    if (held_here(path)) hold(*root, path, reader.read(path));
  }
  // Nothing is read from the folder: every held file carries its bytes.
  return sync::SyncTree(std::filesystem::path(), std::move(root));
}

}  // namespace zelt::git_sync
