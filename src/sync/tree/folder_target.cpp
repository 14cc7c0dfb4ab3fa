/*
 * Keeps files below one root folder by working on open folder descriptors and single names instead
 * of full paths. Each operation first resolves its relative path to a folder and a last name; for
 * a missing folder, the writers ask for its creation, the reader gives none and the removers have
 * nothing to do. Both writing methods first look for a file that already serves and leave it
 * alone. Only the root is held between calls, so every call walks the path again.
 */
#include "sync/tree/folder_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.h"
#include "sync/tree/tree_walk.h"

namespace zelt::sync {

namespace {

// A path without names means the root itself, hence EISDIR. The root's descriptor is needed only
// for the walk; the returned place owns the one of the file's folder.
FilePlace place_of(const std::filesystem::path& root, std::string_view rel, WhenMissing missing) {
  auto names = tree_path_names(rel);
  if (names.empty()) throw AppError::io_errno(EISDIR);
  auto top = open_tree_root(root);
  std::span<const std::string> folders(names.data(), names.size() - 1);
  return FilePlace{open_tree_folder(top.get(), folders, missing, rel), names.back()};
}

bool lstat_at(int dir, const std::string& name, struct stat& st) {
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Removes the entry; a missing one is no error.
void unlink_if_present(int dir, const std::string& name) {
  if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) throw AppError::io_errno(errno);
}

// Opens the file for writing from its start. A link in its place is removed
// first, so the write lands in the tree and never where the link points.
UniqueFd open_for_writing(int dir, const std::string& name) {
  struct stat st {};
  if (lstat_at(dir, name, st) && S_ISLNK(st.st_mode)) unlink_if_present(dir, name);
  // O_NOFOLLOW makes the open fail if a link appears after the check above.
  int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw AppError::io_errno(errno);
  return UniqueFd(fd);
}

// The file's bytes when it is a regular file of exactly `size` bytes.
std::optional<std::string> read_if_size(int dir, const std::string& name, std::size_t size) {
  // O_NONBLOCK keeps the open from hanging on a FIFO, which the fstat below then turns away.
  int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  UniqueFd file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != size)
    return std::nullopt;
  try {
    return read_all(fd);
  } catch (const AppError&) {
    return std::nullopt;
  }
}

// Equal times count as not older: 10 s 5 ns against 10 s 5 ns is true, against 10 s 6 ns false.
bool not_older(const struct stat& dest, const struct stat& source) {
  if (dest.st_mtim.tv_sec != source.st_mtim.tv_sec) return dest.st_mtim.tv_sec > source.st_mtim.tv_sec;
  return dest.st_mtim.tv_nsec >= source.st_mtim.tv_nsec;
}

// Removes the pieces name.part-<from>, ... while they exist.
void remove_pieces_from(int dir, const std::string& name, std::uint64_t from) {
  // With from = 2 and pieces 000 to 004 present, 002 to 004 go and the missing 005 ends the loop.
  for (std::uint64_t k = from;; ++k) {
    std::string piece = piece_path(name, k);
    struct stat st {};
    if (!lstat_at(dir, piece, st)) return;
    unlink_if_present(dir, piece);
  }
}

}  // namespace

void FolderTarget::write_file(std::string_view rel, std::string_view bytes) {
  auto place = place_of(root_, rel, WhenMissing::Create);
  auto current = read_if_size(place.dir.get(), place.name, bytes.size());
  if (current && *current == bytes) return;
  auto fd = open_for_writing(place.dir.get(), place.name);
  write_all(fd.get(), bytes);
  // release() gives up the descriptor so that it is not closed twice; close is checked because
  // some file systems report a failed write only there.
  if (::close(fd.release()) != 0) throw AppError::io_errno(errno);
}

std::uint64_t FolderTarget::copy_file_in(std::string_view rel, const std::filesystem::path& source) {
  auto place = place_of(root_, rel, WhenMissing::Create);
  struct stat src {};
  if (::stat(source.c_str(), &src) != 0) throw AppError::io_errno(errno);
  struct stat dest {};
  // A copy bears the time of its writing, so an unchanged source of the same size is skipped next
  // time without reading either file.
  if (lstat_at(place.dir.get(), place.name, dest) && S_ISREG(dest.st_mode) && not_older(dest, src) &&
      dest.st_size == src.st_size)
    return static_cast<std::uint64_t>(src.st_size);

  int in_fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in_fd < 0) throw AppError::io_errno(errno);
  UniqueFd in(in_fd);
  auto out = open_for_writing(place.dir.get(), place.name);
  std::uint64_t copied = 0;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw AppError::io_errno(errno);
    }
    if (n == 0) break;
    write_all(out.get(), std::string_view(buf, static_cast<std::size_t>(n)));
    copied += static_cast<std::uint64_t>(n);
  }
  if (::close(out.release()) != 0) throw AppError::io_errno(errno);
  return copied;
}

std::optional<std::string> FolderTarget::read_file(std::string_view rel) {
  try {
    auto place = place_of(root_, rel, WhenMissing::Fail);
    auto fd = open_tree_file(place.dir.get(), place.name, rel);
    return read_all(fd.get());
  } catch (const AppError&) {
    return std::nullopt;
  }
}

void FolderTarget::remove_file(std::string_view rel) {
  auto place = place_of(root_, rel, WhenMissing::Absent);
  if (!place.dir.valid()) return;
  const int dir = place.dir.get();
  unlink_if_present(dir, place.name);
  unlink_if_present(dir, parts_list_path(place.name));
  remove_pieces_from(dir, place.name, 0);
}

void FolderTarget::clear_leftover_parts(std::string_view rel, std::optional<std::uint64_t> pieces) {
  auto place = place_of(root_, rel, WhenMissing::Absent);
  if (!place.dir.valid()) return;
  const int dir = place.dir.get();
  // After a split into 3 where 5 pieces stood before, the whole file and pieces 003 and 004 go;
  // 000 to 002 and the parts list stay.
  if (pieces) {
    unlink_if_present(dir, place.name);
    remove_pieces_from(dir, place.name, *pieces);
  } else {
    unlink_if_present(dir, parts_list_path(place.name));
    remove_pieces_from(dir, place.name, 0);
  }
}

}  // namespace zelt::sync
