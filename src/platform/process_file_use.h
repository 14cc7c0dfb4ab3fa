#pragma once
// Which files the live processes of this computer hold open and whether any of
// them works inside a folder, read from /proc. Git and libgit2 take their lock
// files without any lock of ours, so this is how a lock file in use is told
// from one that a stopped process left behind.
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

namespace zelt::platform {

struct ProcessFileUse {
  // Those of the asked files (as given) that some process, this one included,
  // holds open.
  std::set<std::filesystem::path> held_open;
  // Whether a process other than this one has its working folder, or a file
  // it holds open, at or below the asked folder: `git commit` waiting for its
  // message holds no file open but works there.
  bool works_inside = false;
};

// Looks at every process this user may look at, in `proc` (the system's
// /proc; tests give another folder). None when it cannot be read (not even
// this process's own open files), so that nothing can be told.
std::optional<ProcessFileUse> read_process_file_use(const std::vector<std::filesystem::path>& files,
                                                    const std::filesystem::path& folder,
                                                    const std::filesystem::path& proc = "/proc");

}  // namespace zelt::platform
