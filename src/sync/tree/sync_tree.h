#pragma once
// A sync tree as the import reads it: a folder on disk (a repository's working
// tree), or an unpacked bundle whose small files were kept in memory rather
// than written out only to be read back once. Either way the tree lists and
// reads as tree_readers.h does for the folder on disk: the same order, the same
// bytes and the same errors.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sync/tree/tree_walk.h"

namespace zelt::sync {

// The folders and files of an unpacked bundle, every entry it unpacked. A
// file's bytes are held here, or the file was written below the tree's folder.
struct HeldFolder;
struct HeldEntry {
  std::unique_ptr<HeldFolder> folder;  // set for a folder
  std::optional<std::string> bytes;    // a file's bytes; none when it is on disk
};
struct HeldFolder {
  std::map<std::string, HeldEntry, std::less<>> entries;  // byte order, as the listing sorts
};

class SyncTree {
 public:
  // The folder as it stands on disk: every listing and read goes there.
  SyncTree(const std::filesystem::path& root) : root_(root) {}  // NOLINT(google-explicit-constructor)
  // An unpacked bundle: `held` describes all of it, `root` holds what it does not hold itself.
  SyncTree(std::filesystem::path root, std::shared_ptr<const HeldFolder> held)
      : root_(std::move(root)), held_(std::move(held)) {}

  const std::filesystem::path& root() const { return root_; }
  const HeldFolder* held() const { return held_.get(); }

 private:
  std::filesystem::path root_;
  std::shared_ptr<const HeldFolder> held_;
};

// list_files_under and read_text_under of tree_readers.h, for either kind of tree.
std::vector<std::string> list_files_under(const SyncTree& tree, std::string_view folder);
std::string read_text_under(const SyncTree& tree, std::string_view rel);

// The bytes of a file the unpacked bundle holds, with read_text_under's
// refusals; none when the file is on disk below the root (a folder tree's
// files always are).
const std::string* held_file_bytes(const SyncTree& tree, std::string_view rel);

// Reads many files of one tree, as read_text_under reads one: the same bytes
// and the same refusals, with the root and the last file's folder kept open
// between reads (a table's record files all lie in one folder). One reader
// per thread.
class TreeFileReader {
 public:
  explicit TreeFileReader(const SyncTree& tree) : tree_(tree) {}
  std::string read(std::string_view rel);

 private:
  const SyncTree& tree_;
  UniqueFd root_;
  std::string folder_;  // the path of `folder_fd_`
  UniqueFd folder_fd_;
};

}  // namespace zelt::sync
