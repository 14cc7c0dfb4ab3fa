/*
 * Installs a release beside the existing ones and makes it current by replacing one link.
 * install_release_package checks the root, takes RootLock, unpacks into a staging folder, renames
 * that to a free version name, then renames a fresh link over `current` and removes old versions.
 * A failure while unpacking, placing or linking removes the new version's files before the error
 * goes on. find_installation_root derives the root from the running executable unless one is
 * configured, and restart_program builds on it.
 */
#include "platform/updater/installation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "core/error.h"
#include "core/files.h"
#include "core/ids.h"
#include "platform/updater/package.h"

namespace zelt::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCurrent = "current";
constexpr std::string_view kVersions = "versions";
constexpr std::string_view kIncomingPrefix = ".incoming-";

[[noreturn]] void install_failure(std::string_view what, int err) {
  throw AppError::other(fmt::format("Could not install the update: {} ({}).", what, std::strerror(err)));
}

std::optional<fs::path> running_program() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  // A replaced program file still names the old path, marked as deleted.
  std::string text = exe.native();
  constexpr std::string_view deleted = " (deleted)";
  // For "/opt/zelt/versions/1.2.0/bin/zelt (deleted)" the last ten characters go, so root_of sees
  // the plain path again.
  if (text.size() > deleted.size() && text.ends_with(deleted)) exe = text.substr(0, text.size() - deleted.size());
  return exe;
}

// <root> for a program at <root>/versions/<name>/bin/zelt whose root has a `current` link.
std::optional<fs::path> root_of(const fs::path& program) {
  // From /opt/zelt/versions/1.2.0/bin/zelt the parents are bin, 1.2.0, versions and the root
  // /opt/zelt.
  fs::path bin = program.parent_path();
  fs::path version = bin.parent_path();
  fs::path versions = version.parent_path();
  if (bin.filename() != "bin" || versions.filename() != kVersions) return std::nullopt;
  fs::path root = versions.parent_path();
  std::error_code ec;
  // is_symlink looks at the link itself, so a `current` whose target is gone still marks a root.
  if (!fs::is_symlink(root / kCurrent, ec)) return std::nullopt;
  return root;
}

void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Flushing is best effort: a folder that cannot be opened is skipped and the install goes on.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Holds an exclusive lock on the root folder for one install (other processes too).
class RootLock {
 public:
  explicit RootLock(const fs::path& root) {
    // The root folder itself carries the lock, so no lock file has to be created or cleaned up.
    fd_ = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) install_failure(fmt::format("the folder {} cannot be opened", path_text(root)), errno);
    // flock waits here until another install lets go; a wait cut short by a signal starts again.
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) install_failure("the installation could not be locked", errno);
    }
  }
  // Closing the descriptor gives up the flock, also when an exception unwinds
  // install_release_package.
  ~RootLock() { ::close(fd_); }
  RootLock(const RootLock&) = delete;
  RootLock& operator=(const RootLock&) = delete;

 private:
  int fd_ = -1;
};

// The version folder a link points at, by name; none for no link.
std::optional<std::string> linked_version(const fs::path& link) {
  std::error_code ec;
  fs::path to = fs::read_symlink(link, ec);
  if (ec) return std::nullopt;
  return to.filename().string();
}

// A free name in versions/ for the version: the version itself, or with "~2", "~3", … after it.
std::string free_version_name(const fs::path& versions, std::string_view version) {
  std::string name(version);
  std::error_code ec;
  // With 1.2.0 and 1.2.0~2 present the result is 1.2.0~3. symlink_status does not follow links, so
  // a dangling link counts as taken too.
  for (int n = 2; fs::symlink_status(versions / name, ec).type() != fs::file_type::not_found; ++n) {
    // A status error also counts as taken, so the limit ends the loop in that case as well; the
    // last name tried ends in ~1000.
    if (n > 1000) install_failure("no free name for the new version", ec ? ec.value() : EEXIST);
    name = fmt::format("{}~{}", version, n);
  }
  return name;
}

// Removes versions that can no longer start: all but the new, the previous and the running one.
void remove_old_versions(const fs::path& versions, const std::string& keep_new, const std::optional<std::string>& previous,
                         const std::optional<std::string>& running) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(versions, ec)) {
    std::string name = entry.path().filename().string();
    // An empty optional equals no name. Staging folders left by an interrupted install match none
    // of the three and go too; the root lock ensures that no other install is still filling one.
    if (name == keep_new || name == previous || name == running) continue;
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

}  // namespace

fs::path find_installation_root(const UpdaterConfig& config) {
  if (!config.install_dir.empty()) return config.install_dir;
  if (auto program = running_program())
    if (auto root = root_of(*program)) return *root;
  throw AppError::other(
      "This copy of Zelt was not installed from a release package, so it cannot update itself. Update it the way it "
      "was installed.");
}

void check_installation_root(const fs::path& root) {
  std::error_code ec;
  if (!fs::is_directory(root, ec))
    throw AppError::other(fmt::format("Could not install the update: the folder {} does not exist.", path_text(root)));
  if (::access(root.c_str(), W_OK) != 0)
    throw AppError::other(fmt::format(
        "Zelt cannot update itself in {}: the folder is not writable. Update it the way it was installed.",
        path_text(root)));
}

void install_release_package(const fs::path& root, const PackageFile& package, std::string_view version) {
  check_installation_root(root);
  std::error_code ec;
  RootLock lock(root);
  const fs::path versions = root / kVersions;
  // EEXIST is the normal case after the first install.
  if (::mkdir(versions.c_str(), 0755) != 0 && errno != EEXIST) install_failure("creating the versions folder", errno);

  // Staging lies inside versions because rename works only within one file system; the uuid keeps
  // it apart from leftovers.
  const fs::path staging = versions / (std::string(kIncomingPrefix) + new_uuid());
  if (::mkdir(staging.c_str(), 0755) != 0) install_failure("creating a folder for the new version", errno);
  const std::string name = free_version_name(versions, version);
  const fs::path next_link = root / (".current-" + new_uuid());
  try {
    unpack_release_package(package, staging);
    struct stat st {};
    // lstat does not follow a link, so the program itself must be a regular file that its owner
    // may execute.
    if (::lstat((staging / kPackagedProgram).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR))
      throw AppError::other(
          fmt::format("The update package cannot be installed: it holds no program {}.", kPackagedProgram));
    // The staging folder is flushed before it gets its final name, and versions before `current`
    // can point into it, so that a crash is less likely to leave a link to something not yet on
    // disk.
    sync_folder(staging);
    if (::rename(staging.c_str(), (versions / name).c_str()) != 0) install_failure("placing the new version", errno);
    sync_folder(versions);
  } catch (...) {
    fs::remove_all(staging, ec);
    throw;
  }

  // Read before the switch; afterwards `current` would name the new version and the previous one
  // would be removed.
  const auto previous = linked_version(root / kCurrent);
  std::optional<std::string> running;
  // The running version can differ from the previous one when an earlier update was installed
  // without a restart; its folder must outlive this process.
  if (auto program = running_program(); program && root_of(*program) == root)
    running = program->parent_path().parent_path().filename().string();

  // The link is relative to the root, such as versions/1.3.0, so it holds when the whole root is
  // moved.
  const std::string link_text = std::string(kVersions) + "/" + name;
  if (::symlink(link_text.c_str(), next_link.c_str()) != 0) {
    // errno is saved first because the cleanup may overwrite it.
    int err = errno;
    fs::remove_all(versions / name, ec);
    install_failure("linking the new version", err);
  }
  // The one step that switches versions: rename is atomic.
  if (::rename(next_link.c_str(), (root / kCurrent).c_str()) != 0) {
    int err = errno;
    ::unlink(next_link.c_str());
    fs::remove_all(versions / name, ec);
    install_failure("switching to the new version", err);
  }
  sync_folder(root);
  // Runs only after the switch, so a failed install still has its old versions.
  remove_old_versions(versions, name, previous, running);
}

fs::path restart_program(const UpdaterConfig& config) {
  try {
    fs::path current = find_installation_root(config) / kCurrent / kPackagedProgram;
    std::error_code ec;
    // is_regular_file follows `current`, so after an update this is the new version's program. A
    // missing one falls through to the running program.
    if (fs::is_regular_file(current, ec)) return current;
  } catch (const AppError&) {
  }
  return running_program().value_or(fs::path("/proc/self/exe"));
}

}  // namespace zelt::platform
