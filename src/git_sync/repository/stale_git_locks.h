#pragma once
// Lock files that a stopped sync or git command left in a space's repository.
// Git never removes one itself, and each stops every later write of its file
// ("failed to lock file ... for writing"), so a run clears those that no live
// process can own before it opens the repository. Git's own command takes them
// without Zelt's folder lock, so whether one is in use is read from the
// processes themselves: a lock goes only while no other process works in the
// repository, since `git commit` keeps index.lock, closed, for as long as its
// message is being written.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace zelt::git_sync {

// How old a lock file must be before it counts as left behind where the
// processes cannot be seen at all.
inline constexpr std::chrono::minutes kGitLockGrace{10};

// What is known of one lock file.
struct GitLockSeen {
  bool processes_seen = true;   // /proc showed this computer's processes
  bool held_open = false;       // some process holds it open
  bool works_inside = false;    // another process has its working folder or an open file in the repository
  std::chrono::seconds age{0};  // since its last change; 0 when unknown or in the future
};

// Left behind: with the processes seen, none holds it open and no other works
// in the repository, however old the lock; without them, it is at least
// kGitLockGrace old.
bool is_left_behind(const GitLockSeen& seen);

// A lock file a run removed, by its path below the repository folder
// (".git/index.lock").
struct RemovedGitLock {
  std::string path;
  bool by_age = false;  // removed for its age alone: the processes could not be seen
};

// Removes the *.lock files below <repository>/.git (the loose-object folders
// aside: git and libgit2 take no lock there) when every one is left behind,
// and names them in byte order. Nothing is removed when one may still be in
// use: AppError Other "Git is already running in this space's repository
// (<path> is taken); Zelt syncs once it is done." A file that cannot be
// removed is left to git's own error. The caller holds the sync folder's
// lock, so no Zelt process owns any. `proc` is the system's /proc; tests give
// another folder.
std::vector<RemovedGitLock> clear_stale_git_locks(const std::filesystem::path& repo_dir,
                                                  const std::filesystem::path& proc = "/proc");

}  // namespace zelt::git_sync
