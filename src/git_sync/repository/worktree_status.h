#pragma once
// What an export changed in the working tree: the changed paths, whether any
// of them is more than the export's own bookkeeping (worth a commit), and
// putting paths back as HEAD has them when it is not.
#include <git2.h>

#include <string>
#include <vector>

#include "git_sync/git_library.h"

namespace zelt::git_sync {

// The working tree's status against the index and HEAD, taken once and read
// both for the paths that changed and for staging them: untracked files (in
// untracked folders too) and ignored ones included, so that a .gitignore in
// the tree cannot hide an exported file. Throws the git error.
class WorktreeChanges {
 public:
  explicit WorktreeChanges(git_repository* repo);

  // One path per status entry, in status order; paths that are not UTF-8 left out.
  std::vector<std::string> paths() const;
  // True when the index and the working tree both hold HEAD's tree.
  bool empty() const;
  // Stages what the status shows into the index: new, changed and ignored
  // files added, removed ones removed. Where the attributes are Zelt's alone
  // a file's bytes go in as they are, without libgit2 loading filters per
  // path. Throws the git error.
  void stage(git_index* index) const;

 private:
  // True when a changed path is a ".gitattributes" below the root.
  bool touches_nested_attributes() const;

  StatusList status_;
};

// The paths of a fresh WorktreeChanges.
std::vector<std::string> list_changed_paths(git_repository* repo);

// "manifest.json" never counts; any path outside "machines/" does; a file
// below "machines/" counts when it is new or unreadable as JSON on either side,
// or when its "name" or "app_version" differs from HEAD's.
bool has_real_changes(const std::vector<std::string>& paths, git_repository* repo);

// Checks exactly these paths out of HEAD, forced; nothing when HEAD does not
// resolve. Paths HEAD lacks are left as they are. Throws the git error.
void restore_paths_from_head(git_repository* repo, const std::vector<std::string>& paths);

}  // namespace zelt::git_sync
