#pragma once
// Settling the conflicts a merge left in the index: the incoming ("their")
// version of each file is written, or the file removed when the incoming side
// deleted it. The paths come from a teammate's tree, so a file is written only
// at a plain relative path, outside .git, through no linked folder, and never
// through a link.
#include <git2.h>

#include <filesystem>

namespace zelt::git_sync {

// The number of conflicts settled. Throws the git error, or AppError Other
// "The repository holds a file path Zelt does not write: {}".
int settle_conflicts(git_repository* repo, git_index* index, const std::filesystem::path& workdir);

}  // namespace zelt::git_sync
