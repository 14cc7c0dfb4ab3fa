/*
 * Puts repo-new in the place of repo with two renames and undoes the first when the second fails.
 * Leftovers have to be cleared before repo-new is built: a filled repo-old would block the first
 * rename, and the clearing deletes repo-new as well.
 */
#include "git_sync/start_over/repository_swap.h"

#include <system_error>

#include "core/error.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_markers.h"

namespace zelt::git_sync {

namespace {

void remove_quietly(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void rename_folder(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  if (ec) throw AppError::io(ec.message());
}

}  // namespace

void remove_leftover_repositories(const std::filesystem::path& sync_dir) {
  remove_quietly(sync_dir / kNewRepoFolder);
  remove_quietly(sync_dir / kOldRepoFolder);
}

void swap_in_new_repository(const std::filesystem::path& sync_dir, const RenameFolder& rename) {
  const RenameFolder& move = rename ? rename : RenameFolder(rename_folder);
  const auto repo = sync_dir / kRepoFolder;
  const auto old_repo = sync_dir / kOldRepoFolder;
  std::error_code ec;
  // The link itself is looked at, so a dangling link counts as a repository. A failed lookup also
  // counts as one, which leaves it to the rename to report the trouble.
  const bool had_repo = std::filesystem::symlink_status(repo, ec).type() != std::filesystem::file_type::not_found;
  if (had_repo) move(repo, old_repo);
  try {
    move(sync_dir / kNewRepoFolder, repo);
  } catch (...) {
    if (had_repo) {
      try {
        move(old_repo, repo);
      } catch (const std::exception&) {
        // The first error is the one to answer; repo-old still holds the copy.
      }
    }
    throw;
  }
  // Reached after both renames, so a failed swap keeps the markers.
  remove_quietly(old_repo);
  for (const auto marker : {kBaseCommitMarker, kImportPendingMarker, kNoBaseMarker, kUnsentMarker}) remove_marker(sync_dir, marker);
}

}  // namespace zelt::git_sync
