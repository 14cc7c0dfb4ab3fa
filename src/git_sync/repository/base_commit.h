#pragma once
// The base-commit marker of a sync folder: the repository commit this
// computer's data was last based on, where the import finds the common
// ancestor of records both sides changed.
#include <git2.h>

#include <filesystem>
#include <optional>

namespace zelt::git_sync {

// Without an old head nothing is written. Otherwise the base is the merge base
// of the old head and the remote tip (when given and found), else the old
// head; its id goes to base-commit (a failed write is ignored) and back.
std::optional<git_oid> write_base_commit(const std::optional<git_oid>& old_head,
                                         const std::optional<git_oid>& remote_tip, git_repository* repo,
                                         const std::filesystem::path& sync_dir);

// The id in base-commit (white space trimmed); none when the file is missing,
// unreadable or holds no commit id.
std::optional<git_oid> read_base_commit(const std::filesystem::path& sync_dir);

}  // namespace zelt::git_sync
