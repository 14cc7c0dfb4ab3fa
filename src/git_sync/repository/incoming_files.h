#pragma once
// What a merge would bring into the working tree from a fetched commit,
// looked at before anything is checked out: the files of the incoming tree
// that the tree it changed from (the merge base) lacks or holds otherwise; a
// quiet sync brings few, so few are looked at. Their sizes are read from the objects' headers, no file
// being inflated to be measured, and the paths git cannot write are picked out
// for the merge to leave out.
#include <git2.h>

#include <string>
#include <vector>

#include "git_sync/repository/git_tree_limits.h"

namespace zelt::git_sync {

struct IncomingFiles {
  // The incoming tree's entries git cannot write: each path up to and with
  // its first refused name, once, in tree order.
  std::vector<std::string> left_out;
  // The files at or below them, in tree order.
  std::vector<std::string> skipped;
};

// `from` may be null (an unborn HEAD: every incoming file is new). Throws
// AppError Other naming a file larger than the limit, or saying that the new
// files come to more than the total; the git error when an object cannot be
// read.
IncomingFiles check_incoming_files(git_repository* repo, const git_tree* from, const git_tree* incoming,
                                   const GitTreeLimits& limits);

}  // namespace zelt::git_sync
