/*
 * Inspects, replaces and removes files below a root folder, each time by way of an open descriptor
 * of the file's folder. A new file is written under a temporary name: the PartialFile constructor
 * opens it, write() appends to it, and commit() closes it and renames it into place. commit() must
 * come last and only once, since it gives up the file's descriptor.
 */
#include "sync/tree/local_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.h"
#include "core/files.h"

namespace zelt::sync {

namespace {

// Only Create makes the root. With Absent, a missing root gives an invalid descriptor, which the
// callers read as "no such file" and not as an error.
FilePlace place_under(const std::filesystem::path& root, std::string_view rel, WhenMissing missing) {
  auto names = tree_path_names(rel);
  if (names.empty()) throw AppError::io_errno(EISDIR);
  if (missing == WhenMissing::Create) create_dirs(root);
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT && missing == WhenMissing::Absent) return FilePlace{UniqueFd(), names.back()};
    throw AppError::io_errno(errno);
  }
  UniqueFd top(fd);
  std::span<const std::string> folders(names.data(), names.size() - 1);
  return FilePlace{open_tree_folder(top.get(), folders, missing, rel), names.back()};
}

}  // namespace

LocalEntry inspect_under(const std::filesystem::path& root, std::string_view rel) {
  FilePlace place;
  try {
    place = place_under(root, rel, WhenMissing::Absent);
  } catch (const AppError&) {
    // A link or a file where a folder should be: something stands in the way.
    return LocalEntry{EntryKind::Other, {}};
  }
  LocalEntry entry;
  // The entry still has its default kind, Absent.
  if (!place.dir.valid()) return entry;
  if (::fstatat(place.dir.get(), place.name.c_str(), &entry.status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return entry;
    throw AppError::io_errno(errno);
  }
  entry.kind = S_ISREG(entry.status.st_mode) ? EntryKind::File : EntryKind::Other;
  return entry;
}

bool is_plain_regular_file(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

PartialFile::PartialFile(const std::filesystem::path& root, std::string_view rel) {
  auto place = place_under(root, rel, WhenMissing::Create);
  dir_ = std::move(place.dir);
  name_ = std::move(place.name);
  // The partial file stands in the same folder as the final one, so the rename stays within one
  // file system and replaces the old file in a single step.
  partial_name_ = name_ + ".zelt-partial";
  struct stat st {};
  // A link left in the partial file's place is removed, never written through.
  if (::fstatat(dir_.get(), partial_name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    ::unlinkat(dir_.get(), partial_name_.c_str(), 0);
  int fd = ::openat(dir_.get(), partial_name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw AppError::io_errno(errno);
  file_ = UniqueFd(fd);
}

void PartialFile::write(std::string_view bytes) { write_all(file_.get(), bytes); }

void PartialFile::commit() {
  // Closing comes before the rename so that a write error reported only by close leaves the final
  // file as it was.
  if (::close(file_.release()) != 0) throw AppError::io_errno(errno);
  if (::renameat(dir_.get(), partial_name_.c_str(), dir_.get(), name_.c_str()) != 0) throw AppError::io_errno(errno);
}

void write_file_under(const std::filesystem::path& root, std::string_view rel, std::string_view bytes) {
  PartialFile file(root, rel);
  file.write(bytes);
  file.commit();
}

void remove_file_under(const std::filesystem::path& root, std::string_view rel) {
  auto place = place_under(root, rel, WhenMissing::Absent);
  if (!place.dir.valid()) return;
  // Flags of 0 make unlinkat refuse a folder, so a folder of that name ends in an AppError.
  if (::unlinkat(place.dir.get(), place.name.c_str(), 0) != 0 && errno != ENOENT) throw AppError::io_errno(errno);
}

}  // namespace zelt::sync
