#pragma once
// Merging the fetched branch into HEAD: a fast-forward (also the first branch
// taken from the remote), or a merge commit in which the incoming side of
// every conflicting file wins at the git level; the records changed on both
// sides are merged afterwards by the import.
#include <git2.h>

#include <string>

#include "git_sync/git_config.h"

namespace zelt::git_sync {

struct MergeOutcome {
  std::string merged;  // "none", "fast-forward" or "merge"
  int conflicts = 0;   // conflicts settled
};

// Throws the git error, "Repository has no working tree", "The repository is
// in a state Zelt cannot merge", or "The repository holds a file path Zelt
// does not write: {}". A failed normal merge leaves no merge state, no
// conflict entries and a working tree forced back to HEAD.
MergeOutcome merge_fetched_branch(git_repository* repo, const git_oid& remote_tip, const GitConfig& config,
                                  const git_signature* signature);

}  // namespace zelt::git_sync
