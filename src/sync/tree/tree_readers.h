#pragma once
// Reading a sync tree (an unpacked bundle or a repository's working tree) that
// came from other people. Nothing here follows a symbolic link or leaves the
// tree's root: a link inside the tree is skipped when listing and refused when
// read, so a tree cannot make an import read files elsewhere on this computer.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sync/tree/tree_walk.h"

namespace zelt::sync {

// The relative paths ("/"-separated, from the root) of all regular files below
// the folder, nested folders included; each folder's entries in ascending byte
// order, a folder's files listed where its name sorts. A missing folder gives an
// empty list; links and special files are left out. AppError Io on failure.
std::vector<std::string> list_files_under(const std::filesystem::path& root, std::string_view folder);

// The same listing of a local folder, relative to that folder, passing over
// folders with one of the skip names at any depth. A missing folder gives an
// empty list. AppError Io when a folder cannot be read.
std::vector<std::string> list_files_recursive(const std::filesystem::path& folder,
                                              std::span<const std::string_view> skip_folders = {});

// The bytes of the file at the relative path. AppError Io when it is absent, a
// folder, unreadable, a link or outside the tree.
std::string read_text_under(const std::filesystem::path& root, std::string_view rel);

// A file of the tree opened for reading.
class TreeFile {
 public:
  explicit TreeFile(UniqueFd fd) : fd_(std::move(fd)) {}
  // Up to `size` bytes into `buffer`; 0 at the end. AppError Io on failure.
  std::size_t read(char* buffer, std::size_t size);
  std::uint64_t size() const;
  int fd() const { return fd_.get(); }

 private:
  UniqueFd fd_;
};

// Opens the file at the relative path for reading, with the refusals of
// read_text_under.
TreeFile open_file_under(const std::filesystem::path& root, std::string_view rel);

}  // namespace zelt::sync
