/*
 * Reads and writes whole files through POSIX descriptors and reports failures as AppError Io.
 * Writers share `write_all`, and the two plain ones differ only in the flags they give
 * `write_opened`; the atomic one fills a temporary file and renames it into place. Reading goes
 * through `read_fd`, with one wrapper that throws and one that answers with nothing. Each function
 * that opens a descriptor closes it on the failure paths too.
 */
#include "core/files.h"

#include <atomic>
#include <cerrno>
#include <iterator>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/error.h"
#include "core/json.h"

namespace zelt {

namespace {
// The path is not used: the message carries only the system's text and number.
AppError io_error(const fs::path&, int err) { return AppError::io_errno(err); }
}  // namespace

namespace {

// A fresh hidden name beside `path` (".<name>.tmp-<pid>-<n>", never a name a
// user would pick): made with O_EXCL and O_NOFOLLOW, so a link or file planted
// under a predictable name can never receive the bytes.
int create_unique_temp(const fs::path& path, fs::path& tmp, unsigned mode) {
  // Shared by all threads, so two writers in one process get different names; the process id in
  // the name separates processes.
  static std::atomic<std::uint64_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = path.parent_path() /
          ("." + path.filename().native() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    // Only a name already taken is worth another try. Other failures go back at once, with errno
    // still set for the caller.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from `done`; a call interrupted by
  // a signal is repeated.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw AppError::io_errno(errno);
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void write_file_atomic(const fs::path& path, std::string_view bytes, const AtomicWriteOptions& options) {
  struct stat old {};
  // Read before the rename replaces the old file. If stat fails, the new file's mode applies.
  const bool keep = options.keep_mode && ::stat(path.c_str(), &old) == 0;
  fs::path tmp;
  int fd = create_unique_temp(path, tmp, options.new_file_mode);
  if (fd < 0) throw io_error(tmp, errno);
  try {
    // open applied the process's mask to the mode; fchmod does not, so the old bits are restored
    // exactly.
    if (keep && ::fchmod(fd, old.st_mode & 07777) != 0) throw io_error(tmp, errno);
    write_all(fd, bytes);
    // Flushed before the rename, so that the new name does not come to stand for data not yet on
    // disk.
    if (::fsync(fd) != 0) throw io_error(tmp, errno);
  } catch (...) {
    ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
  // A failed close skips the rename and leaves the file at `path` untouched.
  if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
    // Saved first, because unlink may overwrite errno.
    int err = errno;
    ::unlink(tmp.c_str());
    throw io_error(path, err);
  }
}

namespace {

// Opens `path` with these flags, writes the bytes and closes it, or throws AppError Io.
void write_opened(const fs::path& path, int flags, mode_t mode, std::string_view bytes) {
  int fd = ::open(path.c_str(), flags, mode);
  if (fd < 0) throw io_error(path, errno);
  try {
    write_all(fd, bytes);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) throw io_error(path, errno);
}

}  // namespace

void append_file_nofollow(const fs::path& path, std::string_view bytes) {
  // With O_APPEND each write lands at the current end of the file, but bytes that need several
  // writes can be interleaved with another writer's.
  write_opened(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644, bytes);
}

void write_file_truncating(const fs::path& path, std::string_view bytes, FinalLink link) {
  write_opened(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (link == FinalLink::Refuse ? O_NOFOLLOW : 0), 0666,
               bytes);
}

bool path_is_within(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    // A trailing separator of the folder is an empty last component.
    if (f->empty() && std::next(f) == folder.end()) break;
    // A path shorter than the folder ends here: "/a" is not within "/a/b". For the folder "/a/b/"
    // the break above comes first, so "/a/b" counts as within.
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

std::optional<std::string> read_file(const fs::path& path) {
  try {
    return read_file_or_throw(path);
  } catch (const AppError&) {
    // Only AppError becomes an empty answer; running out of memory, for example, still reaches the
    // caller.
    return std::nullopt;
  }
}

// Reads from the descriptor's current offset, not from the start, until read returns 0.
std::string read_fd(int fd) {
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw AppError::io_errno(errno);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

std::string read_file_or_throw(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw io_error(path, errno);
  try {
    std::string out = read_fd(fd);
    ::close(fd);
    return out;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

// Folders that already exist are not an error, so repeated calls are fine.
void create_dirs(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) throw AppError::io_error_code(ec);
}

std::string path_text(const fs::path& path) {
  // A JSON string round trip replaces invalid UTF-8 with U+FFFD.
  Json s = path.native();
  // The replace handler matters: by default the writer throws on invalid UTF-8.
  return Json::parse(s.dump(-1, ' ', false, Json::error_handler_t::replace)).get<std::string>();
}

}  // namespace zelt
