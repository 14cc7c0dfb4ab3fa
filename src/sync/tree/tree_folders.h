#pragma once
// The folders of one sync tree that a run of reads and writes goes through,
// each opened once (below the root, never following a link, as tree_walk.h
// opens them) and kept open while the run lasts: the 10,000 record files of a
// table live in one folder, so each of them costs its own file's calls only.
// For one export or one listing at a time; a folder that was missing is looked
// for again on the next call.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sync/tree/tree_walk.h"

namespace zelt::sync {

// An open folder of the tree, owned by its TreeFolders, and a file's name in it.
struct FolderPlace {
  int dir = -1;  // -1 when a folder on the way is missing (WhenMissing::Absent)
  std::string name;
};

class TreeFolders {
 public:
  explicit TreeFolders(std::filesystem::path root) : root_(std::move(root)) {}

  // The folder that holds the file `rel` and the file's name, as
  // open_tree_folder finds or makes it; its errors are thrown as it throws them.
  FolderPlace place(std::string_view rel, WhenMissing missing);

 private:
  std::filesystem::path root_;
  UniqueFd root_dir_;
  std::unordered_map<std::string, UniqueFd> folders_;  // by the folder's relative path
};

}  // namespace zelt::sync
