#pragma once
// A teammate's commit made by hand in a repository (a bare origin, as if it
// had been pushed there): files put into the tree of main's last commit, with
// names git itself refuses ("..", ".git" in any case) written as given, since
// libgit2's tree builder and git's own commands would not make such a tree;
// then main moves to the commit.
#include <git2.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "git_sync/git_library.h"

namespace zelt::testing {

class HandMadeCommit {
 public:
  explicit HandMadeCommit(const std::filesystem::path& repository);

  // A file of these bytes at the path ("/"-separated, names as given).
  HandMadeCommit& file(const std::string& path, std::string_view bytes);
  // A file whose blob is already in the repository (40 hex digits).
  HandMadeCommit& blob(const std::string& path, std::string_view blob_id);
  // No file at the path any more.
  HandMadeCommit& remove(const std::string& path);

  // Commits the tree on top of main and moves main there; gives the commit id.
  std::string commit(const std::string& message = "Zelt sync from Other laptop: by hand");

 private:
  git_sync::Repository repo_;
  std::map<std::string, std::optional<git_oid>> changes_;  // none: removed
};

}  // namespace zelt::testing
