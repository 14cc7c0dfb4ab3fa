/*
 * Keeps one commit id as text in the sync folder. The writer picks it from the repository's
 * history; the reader only parses the text, so a returned id is not proof that the commit exists.
 */
#include "git_sync/repository/base_commit.h"

#include "core/files.h"
#include "core/utf8_text.h"
#include "git_sync/git_library.h"
#include "git_sync/sync_dirs.h"

namespace zelt::git_sync {

std::optional<git_oid> write_base_commit(const std::optional<git_oid>& old_head,
                                         const std::optional<git_oid>& remote_tip, git_repository* repo,
                                         const std::filesystem::path& sync_dir) {
  if (!old_head) return std::nullopt;
  git_oid base = *old_head;
  // With old head C, remote tip D and shared ancestor A, the marker gets A; with no ancestor found
  // it stays C.
  if (remote_tip)
    if (auto found = merge_base(repo, *old_head, *remote_tip)) base = *found;
  try {
    write_file_atomic(sync_dir / kBaseCommitMarker, oid_text(base));
  } catch (const std::exception&) {
    // A lost marker only means the next import has no base to merge against.
  }
  return base;
}

std::optional<git_oid> read_base_commit(const std::filesystem::path& sync_dir) {
  const auto text = read_file(sync_dir / kBaseCommitMarker);
  if (!text) return std::nullopt;
  return parse_oid(trim_white_space(*text));
}

}  // namespace zelt::git_sync
