/*
 * Turns a missing commit into an error, so callers get a usable id.
 */
#include "git_sync/stages/new_commit.h"

#include "core/error.h"

namespace zelt::git_sync {

git_oid require_new_commit(const std::optional<git_oid>& commit) {
  if (!commit) throw AppError::other("Nothing to send");
  return *commit;
}

}  // namespace zelt::git_sync
