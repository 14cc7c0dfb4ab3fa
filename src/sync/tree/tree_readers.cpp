/*
 * Lists and reads a tree on disk through folder descriptors, opening each level relative to the
 * one above it. Listings recurse depth first with every folder's names sorted, so the order does
 * not depend on the file system. Single-file reads walk from the root to the file and keep just
 * the file's descriptor open afterwards.
 */
#include "sync/tree/tree_readers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/error.h"

namespace zelt::sync {

namespace {

struct FolderEntry {
  std::string name;
  unsigned char type;  // the entry's d_type; DT_UNKNOWN where the file system does not say
  bool operator<(const FolderEntry& other) const { return name < other.name; }
};

// Collects all names and closes the stream before returning, so the recursion in list_into keeps
// one descriptor per level, not two.
std::vector<FolderEntry> folder_entries(int dir) {
  // closedir closes the descriptor its stream was given, so the stream gets a duplicate and the
  // caller's `dir` stays open. A duplicate shares its read position with the original, hence the
  // rewind before reading.
  int fd = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) throw AppError::io_errno(errno);
  DIR* d = ::fdopendir(fd);
  if (!d) {
    int err = errno;
    ::close(fd);
    throw AppError::io_errno(err);
  }
  ::rewinddir(d);
  std::vector<FolderEntry> names;
  for (;;) {
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared before each call and saved before closedir can change it.
    errno = 0;
    dirent* e = ::readdir(d);
    if (!e) {
      int err = errno;
      ::closedir(d);
      if (err != 0) throw AppError::io_errno(err);
      break;
    }
    std::string_view name = e->d_name;
    if (name != "." && name != "..") names.push_back({std::string(name), e->d_type});
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool skipped(std::string_view name, std::span<const std::string_view> skip_folders) {
  return std::find(skip_folders.begin(), skip_folders.end(), name) != skip_folders.end();
}

// Regular files are listed and folders entered; links, sockets and other kinds match neither
// branch and are left out. `skip_folders` matches a bare name at any depth, and a regular file of
// that name is still listed.
void list_into(int dir, const std::string& prefix, std::vector<std::string>& out,
               std::span<const std::string_view> skip_folders) {
  for (const auto& [name, type] : folder_entries(dir)) {
    // The entry's own type (a link is a link) as the folder reports it, and
    // as lstat gives it where the folder does not say.
    mode_t mode = DTTOIF(type);
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;  // removed while listing
        throw AppError::io_errno(errno);
      }
      mode = st.st_mode;
    }
    std::string path = prefix.empty() ? name : prefix + "/" + name;
    if (S_ISREG(mode)) {
      out.push_back(std::move(path));
    } else if (S_ISDIR(mode) && !skipped(name, skip_folders)) {
      const std::string names[] = {name};
      // A folder removed since its name was read comes back invalid and adds nothing, as a
      // vanished file does above.
      auto child = open_tree_folder(dir, names, WhenMissing::Absent, path);
      if (child.valid()) list_into(child.get(), path, out, skip_folders);
    }
  }
}

// The open file at `rel`, checked as the readers promise.
UniqueFd open_under(const std::filesystem::path& root, std::string_view rel) {
  auto names = tree_path_names(rel);
  if (names.empty()) throw AppError::io_errno(EISDIR);
  auto top = open_tree_root(root);
  std::span<const std::string> folders(names.data(), names.size() - 1);
  auto dir = open_tree_folder(top.get(), folders, WhenMissing::Fail, rel);
  return open_tree_file(dir.get(), names.back(), rel);
}

}  // namespace

std::vector<std::string> list_files_under(const std::filesystem::path& root, std::string_view folder) {
  auto names = tree_path_names(folder);
  auto top = open_tree_root(root);
  auto dir = open_tree_folder(top.get(), names, WhenMissing::Absent, folder);
  std::vector<std::string> out;
  if (dir.valid()) list_into(dir.get(), join_tree_path(names), out, {});
  return out;
}

std::vector<std::string> list_files_recursive(const std::filesystem::path& folder,
                                              std::span<const std::string_view> skip_folders) {
  // Opened without O_NOFOLLOW, so `folder` itself may be a link to a folder, while links found
  // inside it are not entered.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    throw AppError::io_errno(errno);
  }
  UniqueFd dir(fd);
  std::vector<std::string> out;
  list_into(dir.get(), "", out, skip_folders);
  return out;
}

std::string read_text_under(const std::filesystem::path& root, std::string_view rel) {
  auto fd = open_under(root, rel);
  return read_all(fd.get());
}

// One successful read, which may fill less than `size`; 0 means the end of the file for a
// non-empty buffer. A call interrupted by a signal is repeated.
std::size_t TreeFile::read(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_.get(), buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw AppError::io_errno(errno);
  }
}

std::uint64_t TreeFile::size() const {
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) throw AppError::io_errno(errno);
  return static_cast<std::uint64_t>(st.st_size);
}

TreeFile open_file_under(const std::filesystem::path& root, std::string_view rel) {
  return TreeFile(open_under(root, rel));
}

}  // namespace zelt::sync
