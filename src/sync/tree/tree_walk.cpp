/*
 * Splits a relative path into checked names, then opens those names one at a time, each relative
 * to the descriptor of the folder before it. Because the kernel resolves a single name per call
 * below the root, O_NOFOLLOW covers every step and not just the last. The `rel` passed along
 * serves error messages only; the names decide what is opened.
 */
#include "sync/tree/tree_walk.h"

#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"

namespace zelt::sync {

namespace {

AppError refused_link(std::string_view rel) {
  return AppError::io(fmt::format("Refused a symbolic link in the sync tree: {}", utf8_lossy(rel)));
}

// A failed lookup counts as no link. The result only picks the error message after an open has
// already failed, so it never lets anything through.
bool is_link(int dir, const std::string& name) {
  struct stat st {};
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

std::vector<std::string> tree_path_names(std::string_view rel) {
  auto refuse = [&] {
    return AppError::io(fmt::format("Refused a path outside the sync tree: {}", utf8_lossy(rel)));
  };
  if (!rel.empty() && rel.front() == '/') throw refuse();
  // The names later reach the system through c_str(), which ends at a NUL, so a different entry
  // than the one checked here would be opened.
  if (rel.find('\0') != std::string_view::npos) throw refuse();
  std::vector<std::string> names;
  std::size_t pos = 0;
  // With `<=`, a trailing "/" or an empty path still takes a last pass that yields an empty,
  // dropped name. "a/b" gives names at 0 and 2, then pos 4 ends the loop.
  while (pos <= rel.size()) {
    std::size_t end = rel.find('/', pos);
    if (end == std::string_view::npos) end = rel.size();
    std::string_view name = rel.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") throw refuse();
    names.emplace_back(name);
  }
  return names;
}

std::string join_tree_path(std::span<const std::string> names) {
  std::string out;
  for (const auto& n : names) {
    if (!out.empty()) out += '/';
    out += n;
  }
  return out;
}

UniqueFd open_tree_root(const std::filesystem::path& root) {
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw AppError::io_errno(errno);
  return UniqueFd(fd);
}

UniqueFd open_tree_folder(int dir, std::span<const std::string> names, WhenMissing missing, std::string_view rel) {
  // Works on a duplicate, so the caller keeps `dir`; with no names the duplicate itself is
  // returned.
  UniqueFd current(::fcntl(dir, F_DUPFD_CLOEXEC, 0));
  if (!current.valid()) throw AppError::io_errno(errno);
  for (const auto& name : names) {
    int fd = ::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && missing == WhenMissing::Create) {
      // EEXIST is accepted because another process may have made the folder meanwhile; the second
      // open still refuses a link there.
      if (::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) throw AppError::io_errno(errno);
      fd = ::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
      // Saved first, since the lookup in is_link can overwrite errno. ENOTDIR also arises for a
      // plain file, hence that lookup.
      int err = errno;
      if ((err == ELOOP || err == ENOTDIR) && is_link(current.get(), name)) throw refused_link(rel);
      if (err == ENOENT && missing == WhenMissing::Absent) return UniqueFd();
      throw AppError::io_errno(err);
    }
    current = UniqueFd(fd);
  }
  return current;
}

UniqueFd open_tree_file(int dir, const std::string& name, std::string_view rel) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) throw AppError::io_errno(errno);
  if (S_ISLNK(st.st_mode)) throw refused_link(rel);
  if (S_ISDIR(st.st_mode)) throw AppError::io_errno(EISDIR);
  if (!S_ISREG(st.st_mode))
    throw AppError::io(fmt::format("Refused a special file in the sync tree: {}", utf8_lossy(rel)));
  // O_NONBLOCK: should the entry have been swapped for a pipe meanwhile, opening
  // it must not hang; the type is checked again on the open file.
  int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (err == ELOOP) throw refused_link(rel);
    throw AppError::io_errno(err);
  }
  UniqueFd file(fd);
  if (::fstat(fd, &st) != 0) throw AppError::io_errno(errno);
  if (!S_ISREG(st.st_mode))
    throw AppError::io(fmt::format("Refused a special file in the sync tree: {}", utf8_lossy(rel)));
  // Later reads get ordinary blocking behaviour back; failure to reset the flag is tolerated.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

std::string read_all(int fd) { return read_fd(fd); }

void write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  // A write may take fewer bytes than offered: if 4096 of 10000 go out, the next call offers the
  // remaining 5904.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw AppError::io_errno(errno);
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace zelt::sync
