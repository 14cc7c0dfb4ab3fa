/*
 * Collects the lock files below .git, asks once which processes use them, and judges them all
 * before removing the first. A single lock that may be in use therefore stops the run with the
 * repository untouched. Where the processes cannot be read, the age of each lock decides instead.
 */
#include "git_sync/repository/stale_git_locks.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "core/error.h"
#include "platform/process_file_use.h"

namespace zelt::git_sync {

namespace fs = std::filesystem;

namespace {

// objects/00 … objects/ff hold the loose objects, most of a repository's
// files, and never a lock.
bool is_loose_object_folder(const fs::path& dir) {
  // "objects/3f" matches, while "objects/pack" and "objects/info" do not and are still searched.
  const std::string name = dir.filename().string();
  return dir.parent_path().filename() == "objects" && name.size() == 2 &&
         std::isxdigit(static_cast<unsigned char>(name[0])) && std::isxdigit(static_cast<unsigned char>(name[1]));
}

std::vector<fs::path> find_git_locks(const fs::path& git_dir) {
  std::vector<fs::path> locks;
  std::error_code ec;
  // A missing .git, or one that is a file or a link, gives an empty list.
  if (!fs::is_directory(fs::symlink_status(git_dir, ec))) return locks;
  fs::recursive_directory_iterator it(git_dir, ec);
  for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    const auto type = it->symlink_status(type_ec).type();
    if (type == fs::file_type::directory) {
      if (is_loose_object_folder(it->path())) it.disable_recursion_pending();
      // A folder is not taken for a lock, even if its name ends in ".lock".
      continue;
    }
    if (!type_ec && it->path().extension() == ".lock") locks.push_back(it->path());
  }
  return locks;
}

std::chrono::seconds age_of(const fs::path& file) {
  std::error_code ec;
  const auto changed = fs::last_write_time(file, ec);
  // An unknown age counts as 0, the youngest, so that a lock judged by age alone is kept. A time
  // in the future is raised to 0 for the same reason.
  if (ec) return std::chrono::seconds(0);
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(fs::file_time_type::clock::now() - changed);
  return std::max(age, std::chrono::seconds(0));
}

}  // namespace

bool is_left_behind(const GitLockSeen& seen) {
  // By age alone, a lock of 599 seconds stays and one of 600 goes.
  if (!seen.processes_seen) return seen.age >= kGitLockGrace;
  return !seen.held_open && !seen.works_inside;
}

std::vector<RemovedGitLock> clear_stale_git_locks(const fs::path& repo_dir, const fs::path& proc) {
  std::vector<fs::path> locks = find_git_locks(repo_dir / ".git");
  if (locks.empty()) return {};
  std::sort(locks.begin(), locks.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });

  const auto use = platform::read_process_file_use(locks, repo_dir, proc);
  std::vector<RemovedGitLock> found;
  // The refusal names a lock some process holds open, else the first in use.
  std::optional<std::string> in_use, held_open;
  for (const auto& lock : locks) {
    // Without process data both flags are false and processes_seen is too, which sends
    // is_left_behind to the age.
    const GitLockSeen seen{use.has_value(), use && use->held_open.contains(lock), use && use->works_inside,
                           age_of(lock)};
    const std::string name = lock.lexically_relative(repo_dir).generic_string();
    if (!is_left_behind(seen)) {
      if (!in_use) in_use = name;
      if (seen.held_open && !held_open) held_open = name;
    }
    // Added for locks in use as well, so that found[i] stays the record of locks[i] in the removal
    // loop.
    found.push_back(RemovedGitLock{name, !use.has_value()});
  }
  if (in_use)
    throw AppError::other(
        fmt::format("Git is already running in this space's repository ({} is taken); Zelt syncs once it is done.",
                    held_open.value_or(*in_use)));

  std::vector<RemovedGitLock> removed;
  for (std::size_t i = 0; i < locks.size(); ++i) {
    std::error_code ec;
    // A file that is already gone makes remove return false and is not reported as removed by this
    // run.
    if (fs::remove(locks[i], ec)) removed.push_back(found[i]);
  }
  return removed;
}

}  // namespace zelt::git_sync
