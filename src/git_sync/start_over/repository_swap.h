#pragma once
// The last local step of a start over: the repository built beside the
// current one takes its place. Until then nothing of the current one changed.
#include <filesystem>
#include <functional>
#include <string_view>

namespace zelt::git_sync {

inline constexpr std::string_view kNewRepoFolder = "repo-new";
inline constexpr std::string_view kOldRepoFolder = "repo-old";

// Renames one folder; throws the I/O error. Tests put a failing one in.
using RenameFolder = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Removes repo-new and repo-old of an earlier attempt; failures are ignored.
void remove_leftover_repositories(const std::filesystem::path& sync_dir);

// repo (when there is one) becomes repo-old, then repo-new becomes repo. When
// the second rename fails, repo-old is renamed back first, so the folder still
// has its repository (a next start over would otherwise delete repo-old, the
// only local copy), and the I/O error is thrown. On success repo-old and the
// markers base-commit, import-pending and no-base are removed (failures
// ignored).
void swap_in_new_repository(const std::filesystem::path& sync_dir, const RenameFolder& rename = {});

}  // namespace zelt::git_sync
