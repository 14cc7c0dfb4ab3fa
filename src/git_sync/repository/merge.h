#pragma once
// Merging the fetched branch into HEAD: a fast-forward (also the first branch
// taken from the remote), or a merge commit in which the incoming side of
// every conflicting file wins at the git level; the records changed on both
// sides are merged afterwards by the import. Before anything is checked out,
// the files the merge would bring in are held to the limits, and paths git
// cannot write are left out by merging, in the fetched commit's place, a
// commit on top of it whose tree lacks them.
#include <git2.h>

#include <string>
#include <vector>

#include "git_sync/git_config.h"
#include "git_sync/repository/git_tree_limits.h"

namespace zelt::git_sync {

struct MergeOutcome {
  std::string merged;  // "none", "fast-forward" or "merge"
  int conflicts = 0;   // conflicts settled
  // The incoming files git cannot write, left out of the working tree and of
  // HEAD's tree (above 100 of them, the entries that hold them).
  std::vector<std::string> left_out;
};

// Throws the git error, "Repository has no working tree", "The repository is
// in a state Zelt cannot merge", "The repository holds a file path Zelt does
// not write: {}", or the refusal of a file or a total over the limits (then
// nothing was checked out). A failed normal merge leaves no merge state, no
// conflict entries and a working tree forced back to HEAD.
MergeOutcome merge_fetched_branch(git_repository* repo, const git_oid& remote_tip, const GitConfig& config,
                                  const git_signature* signature, const GitTreeLimits& limits);

}  // namespace zelt::git_sync
