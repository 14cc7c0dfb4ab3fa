#pragma once
// The difference between a commit's tree and its first parent's, the way the
// history and the commit view count and list it.
#include <git2.h>

#include "git_sync/git_library.h"

namespace zelt::git_sync {

// The tree-to-tree difference from the first parent (or from nothing, when the
// commit has none or its parent or tree cannot be read) to the commit, without
// rename detection. Throws the AppError of describe_git_error.
Diff diff_with_first_parent(git_repository* repo, const git_commit* commit);

}  // namespace zelt::git_sync
