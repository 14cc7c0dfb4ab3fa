#pragma once
// After a merge that moved HEAD: the records and workspace files that both
// this computer's commits and the incoming ones changed lose their "seen"
// stamps, so that the import merges them as changed on both sides instead of
// taking the incoming version over the local edit.
#include <git2.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "sync/space/database_runner.h"

namespace zelt::git_sync {

// Nothing when the merge base is the old head (no local commits). Throws the
// database error.
void forget_seen_for_both_changed(git_repository* repo, const std::filesystem::path& workdir,
                                  std::string_view space_id, const git_oid& merge_base, const git_oid& old_head,
                                  const git_oid& new_head, sync::DatabaseRunner& database);

}  // namespace zelt::git_sync
