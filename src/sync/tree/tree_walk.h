#pragma once
// Walking below the root of a sync tree without ever leaving it: relative paths
// are split into names (absolute paths and ".." refused), and each folder is
// opened relative to its parent with O_NOFOLLOW, so a symbolic link anywhere in
// the tree (a teammate's repository can hold links) is refused, never followed.
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/process/unique_fd.h"

namespace zelt::sync {

using ::zelt::UniqueFd;

// The names of a "/"-separated relative path ("." and empty names dropped).
// Throws AppError Io "Refused a path outside the sync tree: {}" for an absolute
// path, a ".." name or a NUL byte.
std::vector<std::string> tree_path_names(std::string_view rel);
// The names joined by "/": the relative path tree_path_names split.
std::string join_tree_path(std::span<const std::string> names);

// Opens the tree's root folder (the caller's own path; it may be a link).
UniqueFd open_tree_root(const std::filesystem::path& root);

enum class WhenMissing { Fail, Create, Absent };

// Opens the folder `names` below `dir`, one name at a time, never following a
// link: a link gives AppError Io "Refused a symbolic link in the sync tree: {}"
// (`rel` names the path in messages). A missing folder fails with the system's
// error, is made (mode 0777 before the umask) with Create, or gives an invalid
// descriptor with Absent.
UniqueFd open_tree_folder(int dir, std::span<const std::string> names, WhenMissing missing, std::string_view rel);

// The folder that holds a file of the tree, open, and the file's own name.
struct FilePlace {
  UniqueFd dir;  // invalid when a folder on the way is missing (WhenMissing::Absent)
  std::string name;
};

// Opens the file `name` in `dir` for reading: never a link (refused as above),
// never a folder (EISDIR) or a special file (refused); the system's error when
// it cannot be opened.
UniqueFd open_tree_file(int dir, const std::string& name, std::string_view rel);

// The buffer of a loop that copies a file's bytes on, piece by piece.
inline constexpr std::size_t kCopyBlock = 8192;

// Reads everything from the descriptor; AppError Io on failure.
std::string read_all(int fd);
// Writes all bytes; AppError Io on failure.
void write_all(int fd, std::string_view bytes);

}  // namespace zelt::sync
