#pragma once
// Reading the files of one commit of a space's repository through a handle of
// its own: the base versions the import merges against, and the manifest or
// records of any commit. Only regular files are listed or read; a link entry
// of a teammate's tree is neither.
#include <git2.h>

#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git_sync/git_library.h"
#include "sync/import/import_context.h"

namespace zelt::git_sync {

class CommitReader {
 public:
  CommitReader(Repository repo, const git_oid& commit) : repo_(std::move(repo)), commit_(commit) {}

  // The full paths of the commit's files that begin with the prefix, in the
  // tree's walk order; empty when the tree cannot be read.
  std::vector<std::string> list(std::string_view prefix) const;
  // The file's bytes. AppError Io "no base tree" when the commit's tree cannot
  // be read; AppError Io when the path is absent, not a file, or unreadable.
  std::string read(std::string_view path) const;
  // The same bytes as a stream; none when `read` fails.
  std::unique_ptr<std::istream> open(std::string_view path) const;

  const git_oid& commit() const { return commit_; }

 private:
  Repository repo_;
  git_oid commit_;
};

// A reader over the commit of the repository in the folder; none when the
// repository does not open or the commit is missing.
std::optional<CommitReader> open_commit_reader(const std::filesystem::path& repo_dir, const git_oid& commit);
// The import's base: the same reader over the base commit.
std::optional<CommitReader> open_import_base(const std::filesystem::path& workdir, const git_oid& base);

// The reader as the import takes its base (a failed read is none).
sync::BaseReader as_base_reader(std::shared_ptr<const CommitReader> reader);

}  // namespace zelt::git_sync
