/*
 * Stages one regular file by streaming its bytes into the object database and building the index
 * entry by hand from the file's status. The bytes go in as they stand, so the caller must already
 * know that no filter applies to the path. A result of false comes before anything is written and
 * means the path was not staged here; errors after that point are thrown. The index is changed in
 * memory only, and saving it is left to the caller.
 */
#include "git_sync/repository/unfiltered_add.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/error.h"
#include "git_sync/git_errors.h"
#include "git_sync/git_library.h"

namespace zelt::git_sync {

namespace {

struct OdbHandleFree {
  void operator()(git_odb* odb) const { git_odb_free(odb); }
};
struct OdbStreamFree {
  void operator()(git_odb_stream* stream) const { git_odb_stream_free(stream); }
};

class OpenFile {
 public:
  explicit OpenFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    // Throwing from the constructor means the destructor does not run, so close is not called on a
    // failed descriptor.
    if (fd_ < 0) throw AppError::io(path.string() + ": " + std::strerror(errno));
  }
  ~OpenFile() { ::close(fd_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The file streamed into the object database as a blob, as libgit2 does
// when no filter applies.
git_oid write_blob(git_repository* repo, const std::filesystem::path& file, std::uint64_t size) {
  git_odb* raw_odb = nullptr;
  check_git(git_repository_odb(&raw_odb, repo));
  const std::unique_ptr<git_odb, OdbHandleFree> odb(raw_odb);
  git_odb_stream* raw_stream = nullptr;
  // The size is declared before the first byte is read, because a loose object begins with a
  // header that holds its length.
  check_git(git_odb_open_wstream(&raw_stream, odb.get(), size, GIT_OBJECT_BLOB));
  // Declared after the database handle so that it is freed before it.
  const std::unique_ptr<git_odb_stream, OdbStreamFree> stream(raw_stream);
  const OpenFile in(file);
  char buffer[65536];
  std::uint64_t written = 0;
  for (;;) {
    const ssize_t n = ::read(in.fd(), buffer, sizeof buffer);
    // A read interrupted by a signal has failed without taking any bytes and is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw AppError::io(file.string() + ": " + std::strerror(errno));
    if (n == 0) break;
    check_git(git_odb_stream_write(stream.get(), buffer, static_cast<std::size_t>(n)));
    written += static_cast<std::uint64_t>(n);
  }
  // Checked before the stream is finished: if the status said 100 bytes and only 80 could be read,
  // no blob of the shortened content is stored.
  if (written != size) throw AppError::io(file.string() + ": the file changed while it was read");
  git_oid id;
  check_git(git_odb_stream_finalize_write(&id, stream.get()));
  return id;
}

constexpr unsigned kFileMode = 0100644;

// Only the owner's execute bit counts: 0700 becomes 0100755, while 0654 becomes 0100644. Git
// records no other permissions of a file.
unsigned canonical_file_mode(mode_t mode) { return (mode & 0100) ? 0100755 : kFileMode; }

// The mode git_index_add_bypath gives a regular file: the executable bit
// when the file system's modes count, else the index's mode (or a plain
// file's); a link the index holds stays a link where links are off.
unsigned entry_mode(int caps, const git_index_entry* existing, mode_t file_mode) {
  // Where links are off, a link is checked out as a plain file holding its text. Taking the mode
  // from disk would turn the teammate's link into an ordinary file in the next commit.
  if ((caps & GIT_INDEX_CAPABILITY_NO_SYMLINKS) && existing && S_ISLNK(existing->mode)) return existing->mode;
  if (caps & GIT_INDEX_CAPABILITY_NO_FILEMODE) return existing && S_ISREG(existing->mode) ? existing->mode : kFileMode;
  return canonical_file_mode(file_mode);
}

}  // namespace

bool add_unfiltered(git_index* index, const std::filesystem::path& workdir, const char* path) {
  const int caps = git_index_caps(index);
  // With case ignored, the index may already hold the path in another spelling, which this
  // function does not reconcile.
  if (caps & GIT_INDEX_CAPABILITY_IGNORE_CASE) return false;
  // Stages 1 to 3 are the sides of an unsettled conflict; such a path is left alone here.
  for (int stage = 1; stage <= 3; ++stage)
    if (git_index_get_bypath(index, path, stage)) return false;
  const auto file = workdir / path;
  struct stat st {};
  // lstat judges the link and not its target, so links, folders and missing files all answer
  // false.
  if (::lstat(file.c_str(), &st) < 0 || !S_ISREG(st.st_mode)) return false;

  git_index_entry entry{};
  entry.id = write_blob(git_index_owner(index), file, static_cast<std::uint64_t>(st.st_size));
  entry.path = path;
  // The fields as libgit2 fills them from the file's status, device from st_rdev included.
  entry.ctime.seconds = static_cast<std::int32_t>(st.st_ctime);
  entry.mtime.seconds = static_cast<std::int32_t>(st.st_mtime);
  // Without this feature the nanoseconds stay 0, as set by the entry's initialisation.
  if (git_libgit2_features() & GIT_FEATURE_NSEC) {
    entry.ctime.nanoseconds = static_cast<std::uint32_t>(st.st_ctim.tv_nsec);
    entry.mtime.nanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
  }
  entry.dev = static_cast<std::uint32_t>(st.st_rdev);
  entry.ino = static_cast<std::uint32_t>(st.st_ino);
  entry.uid = st.st_uid;
  entry.gid = st.st_gid;
  // The index stores 32 bits of the size, so a file of 4 GiB + 1 byte is recorded as 1; the blob
  // was written with the full size.
  entry.file_size = static_cast<std::uint32_t>(st.st_size);
  // The old entry has to be read before git_index_add replaces it, since its mode may carry over.
  entry.mode = entry_mode(caps, git_index_get_bypath(index, path, 0), st.st_mode);
  check_git(git_index_add(index, &entry));
  return true;
}

}  // namespace zelt::git_sync
