#pragma once
// Lock files that a stopped sync or git command left in a space's repository.
// Git never removes one itself, and each stops every later write of its file
// ("failed to lock file ... for writing"), so a run clears those that no live
// process can own before it opens the repository. Git's own command takes them
// without Zelt's folder lock, so whether one is in use is read from the
// processes themselves.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace zelt::git_sync {

// How old a lock file that no process holds open must be before it counts as
// left behind while a process could still own it: git closes index.lock, yet
// keeps it, while `git commit` waits for its message.
inline constexpr std::chrono::minutes kGitLockGrace{10};

// What is known of one lock file.
struct GitLockSeen {
  bool held_open = false;       // some process holds it open
  bool owner_unknown = false;   // another process works in the repository, or the processes cannot be read
  std::chrono::seconds age{0};  // since its last change; 0 when unknown or in the future
};

// Left behind: no process holds it open, and either no other process works in
// the repository or it is at least kGitLockGrace old.
bool is_left_behind(const GitLockSeen& seen);

// Removes the *.lock files below <repository>/.git (the loose-object folders
// aside: git and libgit2 take no lock there) when every one is left behind,
// and gives their paths below the repository folder (".git/index.lock"), in
// byte order. Nothing is removed when one may still be in use: AppError Other
// "Git is already running in this space's repository (<path> is taken); Zelt
// syncs once it is done." A file that cannot be removed is left to git's own
// error. The caller holds the sync folder's lock, so no Zelt process owns any.
std::vector<std::string> clear_stale_git_locks(const std::filesystem::path& repo_dir);

}  // namespace zelt::git_sync
