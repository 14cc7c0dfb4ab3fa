/*
 * Makes, deletes and moves workspace files and folders. Each operation resolves its paths first,
 * which refuses those leading outside the workspace, then makes its own checks, and changes the
 * requested entry last. Failures of the file system calls reach the caller as AppError.
 */
#include "workspace/tree_changes.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "core/error.h"
#include "core/files.h"
#include "workspace/workspace_path.h"

namespace zelt::workspace {

namespace fs = std::filesystem;

namespace {

// The target names the root's own folder when it is that very inode; a link to
// the root is only a link.
bool is_workspace_root(const WorkspacePath& at) {
  struct stat target {};
  struct stat root {};
  // Device and inode are compared because one folder can be spelled in many ways. The target is
  // not followed but the root is, so a root that is itself reached through a link is still
  // recognised.
  return ::lstat(at.target.c_str(), &target) == 0 && ::stat(at.root.c_str(), &root) == 0 &&
         target.st_dev == root.st_dev && target.st_ino == root.st_ino;
}

// rename(2) without replacing: a destination made since it was checked stays.
// File systems without the flag get the plain rename.
int rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These two errors say that the flag or the call is not supported; others, such as EEXIST, go
  // back with errno untouched for the caller to read.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  return ::rename(from.c_str(), to.c_str());
}

}  // namespace

void make_workspace_folder(const Core& core, std::string_view path) {
  create_dirs(resolve_workspace_path(core, path).target);
}

void delete_workspace_path(const Core& core, std::string_view path) {
  const WorkspacePath at = resolve_workspace_path(core, path);
  if (is_workspace_root(at)) throw AppError::other("The workspace folder itself cannot be deleted.");
  if (!exists_following(at.target)) throw AppError::not_found(std::string(path));
  std::error_code ec;
  // The status is that of the entry itself, so a link to a folder takes the plain remove and the
  // folder's contents stay.
  if (fs::symlink_status(at.target, ec).type() == fs::file_type::directory)
    fs::remove_all(at.target, ec);
  else
    fs::remove(at.target, ec);
  if (ec) throw AppError::io_error_code(ec);
}

void rename_workspace_path(const Core& core, std::string_view from, std::string_view to) {
  const WorkspacePath source = resolve_workspace_path(core, from);
  const WorkspacePath destination = resolve_workspace_path(core, to);
  if (!exists_following(source.target)) throw AppError::not_found(std::string(from));
  std::error_code ec;
  const auto already_exists = [&] { return AppError::other(fmt::format("Already exists: {}", to)); };
  if (fs::exists(fs::symlink_status(destination.target, ec))) throw already_exists();
  // A rename does not make missing parents. They are made only after the checks above, so a
  // refused move leaves no new folders at the destination.
  if (destination.target.has_parent_path()) create_dirs(destination.target.parent_path());
  if (rename_no_replace(source.target, destination.target) != 0) {
    // The destination appeared after the check above, and is reported in the same words.
    if (errno == EEXIST) throw already_exists();
    throw AppError::io_errno(errno);
  }
}

}  // namespace zelt::workspace
