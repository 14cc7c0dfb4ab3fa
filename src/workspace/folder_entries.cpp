/*
 * Walks one directory with readdir and passes each visible entry with its lstat data to a
 * callback, until the folder ends or a callback answers false.
 */
#include "workspace/folder_entries.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/error.h"

namespace zelt::workspace {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

void visit_folder_entries(const std::filesystem::path& folder, const std::function<bool(const FolderEntry&)>& visit,
                          const std::function<bool()>& before_entry) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    throw AppError::io_errno(errno);
  }
  for (;;) {
    if (before_entry && !before_entry()) return;
    // readdir returns null both at the end and on failure, and only errno tells them apart, so an
    // older value must not linger.
    errno = 0;
    const dirent* found = ::readdir(dir.get());
    if (!found) {
      if (errno != 0) throw AppError::io_errno(errno);
      return;
    }
    const char* name = found->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    FolderEntry entry{folder / name, {}};
    // Runs before the hidden-name test, so a dot file whose metadata cannot be read fails the walk
    // as well.
    if (::lstat(entry.path.c_str(), &entry.own) != 0) throw AppError::io_errno(errno);
    if (name[0] == '.') continue;
    if (!visit(entry)) return;
  }
}

}  // namespace zelt::workspace
