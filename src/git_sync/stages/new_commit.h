#pragma once
// A command that must send something checks that its commit was made.
#include <optional>

#include <git2.h>

namespace zelt::git_sync {

// The commit, or AppError Other "Nothing to send".
git_oid require_new_commit(const std::optional<git_oid>& commit);

}  // namespace zelt::git_sync
