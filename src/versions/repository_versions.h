#pragma once
// The versions of a file or record that reached a space repository, read from
// its history with libgit2: one version's bytes, and the commits that changed it.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "versions/version_entry.h"

namespace zelt::versions {

// The bytes of the blob at `path` (inside the tree) in the commit whose id is
// `commit_id`. AppError Other with `describe_git_error`'s text when the
// repository, the id, the commit, its tree or the blob is unusable; NotFound
// "That version has no such file" when the commit has nothing at the path.
std::string read_repository_file(const std::filesystem::path& repo_dir, std::string_view commit_id,
                                 const std::string& path);

// The commits that changed `path`, newest first by commit time, at most
// `limit`: a commit counts when it has the path and its first parent has not,
// or has it with other content (a deletion is no version). Empty when the
// repository cannot be opened or has no HEAD; commits that cannot be read are
// passed over. AppError Other with `describe_git_error`'s text when the walk
// cannot be set up.
std::vector<VersionEntry> list_repository_versions(const std::filesystem::path& repo_dir, const std::string& path,
                                                   std::size_t limit);

// The author's name without every leading "Zelt on ", which the sync puts
// before a computer's name; empty for a name that is not UTF-8.
std::string commit_author_label(std::string_view author_name);

}  // namespace zelt::versions
