/*
 * Unpacks a tar.gz release into a folder and refuses entries that would land outside it. For each
 * header unpack_release_package splits the name with entry_parts, lets prepare_parent create or
 * check the folders above it, and then creates a hard link, folder, file or symbolic link. Entries
 * are handled in archive order, each checked against what earlier ones put on disk. The first
 * problem throws and leaves a partly filled folder, which the caller has to remove.
 */
#include "platform/updater/package.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"

namespace zelt::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse(std::string_view why) {
  throw AppError::other(fmt::format("The update package cannot be installed: {}.", why));
}

[[noreturn]] void unsafe(std::string_view path) {
  refuse(fmt::format("its entry \"{}\" would be written outside the installation", path));
}

[[noreturn]] void system_failure(std::string_view what, int err) {
  refuse(fmt::format("{} failed ({})", what, std::strerror(err)));
}

// The entry's path as a list of parts: "./" prefixes and empty parts dropped;
// none for an absolute path or one with a ".." part.
std::optional<std::vector<std::string>> entry_parts(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The loop runs one step past the end so that the last part is closed like the others:
  // "./bin//zelt" gives "bin" and "zelt".
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string_view part = path.substr(start, i - start);
    start = i + 1;
    if (part.empty() || part == ".") continue;
    // Refused even where it would stay inside, as in "lib/../bin/zelt".
    if (part == "..") return std::nullopt;
    parts.emplace_back(part);
  }
  return parts;
}

// A link may climb with leading ".." parts no higher than the top of the
// installation and then only descend; later ".." parts could climb through
// other links, so they are refused.
bool link_stays_inside(std::string_view target, std::size_t link_depth) {
  if (target.empty() || target.front() == '/') return false;
  std::size_t climbs = 0;
  bool descending = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= target.size(); ++i) {
    if (i < target.size() && target[i] != '/') continue;
    std::string_view part = target.substr(start, i - start);
    start = i + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // "a/../b" is refused here: if "a" were a link, its ".." would lead somewhere other than the
      // text suggests.
      if (descending) return false;
      ++climbs;
    } else {
      descending = true;
    }
  }
  // link_depth is the number of folders above the link. For lib/x/y it is 2, so "../../bin/z"
  // passes and "../../../z" does not.
  return climbs <= link_depth;
}

// Creates the missing folders of `parts` (all but the last) below `dest`; a part
// that exists must be a real folder, never a link.
fs::path prepare_parent(const fs::path& dest, const std::vector<std::string>& parts, std::string_view entry) {
  fs::path at = dest;
  // parts must not be empty, since the last one is returned as the unchecked final name; the
  // callers rule that out.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    at /= parts[i];
    struct stat st {};
    if (::lstat(at.c_str(), &st) == 0) {
      // After an entry that made "lib" a link, an entry "lib/x" stops here instead of being
      // written through the link.
      if (!S_ISDIR(st.st_mode)) unsafe(entry);
    } else if (errno == ENOENT) {
      if (::mkdir(at.c_str(), 0755) != 0) system_failure("Creating a folder", errno);
    } else {
      system_failure("Reading the installation folder", errno);
    }
  }
  return at / parts.back();
}

void write_entry_file(archive* a, const fs::path& path, mode_t mode) {
  // O_EXCL makes an existing name an error, so a second entry for the same file ends the install
  // rather than overwriting the first.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) system_failure("Writing a file", errno);
  const void* block;
  size_t size;
  la_int64_t offset;
  off_t written = 0;
  int rc;
  while ((rc = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
    // Sparse entries leave holes; write the block where it belongs.
    if (::lseek(fd, offset, SEEK_SET) < 0) {
      int err = errno;
      ::close(fd);
      system_failure("Writing a file", err);
    }
    const char* p = static_cast<const char*>(block);
    // write may take only part of the block, so it repeats from where it stopped.
    while (size > 0) {
      ssize_t n = ::write(fd, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        system_failure("Writing a file", err);
      }
      p += n;
      size -= static_cast<size_t>(n);
    }
    // Tracks the furthest end of a block, here p after the last write: 100 bytes at offset 8192
    // give 8292. An empty block counts by its offset alone.
    written = std::max<off_t>(written, offset + (p - static_cast<const char*>(block)));
  }
  // Anything but a regular end is refused, a libarchive warning included.
  if (rc != ARCHIVE_EOF) {
    std::string why = archive_error_string(a) ? archive_error_string(a) : "damaged data";
    ::close(fd);
    refuse(fmt::format("it could not be read ({})", why));
  }
  // ftruncate gives the file its full length even if it ends in a hole, fchmod sets the bits that
  // the umask took away at open, and fsync reports write errors that would otherwise show up after
  // the switch.
  if (::ftruncate(fd, written) != 0 || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    system_failure("Writing a file", err);
  }
  ::close(fd);
}

}  // namespace

void unpack_release_package(const PackageFile& package, const fs::path& dest) {
  std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
  // Only gzip and tar are enabled, so libarchive does not try its other compressions and archive
  // formats.
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  // libarchive reads from the descriptor's offset: the package starts at 0.
  if (::lseek(package.descriptor(), 0, SEEK_SET) != 0) system_failure("Reading the package", errno);
  if (archive_read_open_fd(a.get(), package.descriptor(), 64 * 1024) != ARCHIVE_OK)
    refuse(fmt::format("it is not a tar.gz archive ({})", archive_error_string(a.get())));

  archive_entry* entry;
  int rc;
  while ((rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname(entry);
    if (!name) refuse("an entry has no readable name");
    std::string path = name;
    auto checked = entry_parts(path);
    if (!checked) unsafe(path);
    const auto& parts = *checked;
    if (parts.empty()) continue;  // the top folder itself
    fs::path target = prepare_parent(dest, parts, path);
    // Only the permission bits of owner, group and others; never set-id bits.
    mode_t mode = archive_entry_perm(entry) & 0755;

    // Tested before the file type, because a hard link entry can carry the type of a regular file
    // and would then be written as a separate one.
    if (const char* hard = archive_entry_hardlink(entry)) {
      auto source_parts = entry_parts(hard);
      if (!source_parts || source_parts->empty()) unsafe(path);
      // The source goes through the same folder check as the target, so it cannot be reached
      // through a link either.
      fs::path source = prepare_parent(dest, *source_parts, path);
      struct stat st {};
      // The source must already be unpacked, so a hard link has to follow its file in the archive.
      if (::lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) unsafe(path);
      if (::link(source.c_str(), target.c_str()) != 0) system_failure("Linking a file", errno);
      continue;
    }
    switch (archive_entry_filetype(entry)) {
      case AE_IFDIR: {
        struct stat st {};
        // A folder may already exist, made by prepare_parent for an earlier entry or listed twice;
        // a link or file in its place is refused. The entry's own permission bits are not applied
        // to folders.
        if (::lstat(target.c_str(), &st) == 0) {
          if (!S_ISDIR(st.st_mode)) unsafe(path);
        } else if (::mkdir(target.c_str(), 0755) != 0) {
          system_failure("Creating a folder", errno);
        }
        break;
      }
      case AE_IFREG:
        // The owner can always read and write the file: 0555 in the archive becomes 0755, and 0444
        // becomes 0644.
        write_entry_file(a.get(), target, mode | S_IRUSR | S_IWUSR);
        break;
      case AE_IFLNK: {
        const char* to = archive_entry_symlink(entry);
        // The depth leaves out the link's own name: a link at the top has depth 0 and may not
        // climb at all.
        if (!to || !link_stays_inside(to, parts.size() - 1)) unsafe(path);
        if (::symlink(to, target.c_str()) != 0) system_failure("Creating a link", errno);
        break;
      }
      default:
        refuse(fmt::format("its entry \"{}\" is neither a file, a folder nor a link", path));
    }
  }
  // The loop also ends on a warning or a damaged header; only a proper end of the archive counts
  // as complete.
  if (rc != ARCHIVE_EOF)
    refuse(fmt::format("it could not be read ({})",
                       archive_error_string(a.get()) ? archive_error_string(a.get()) : "damaged data"));
}

}  // namespace zelt::platform
