#pragma once
// The import step of a git sync: the repository's working tree read into the
// space through the record sync engine, against the base commit this
// computer's data was last based on, with the list of incoming changes that
// travels with the report.
#include <filesystem>
#include <optional>

#include "git_sync/run/git_sync_run.h"
#include "sync/space/sync_reports.h"

namespace zelt::git_sync {

// The import's report (its `awaited_references` name what held-back records
// wait for). Throws the first step's AppError; on an error the database is as
// it was before the apply step.
sync::ImportReport import_working_tree(Core& core, const GitSyncRequest& request,
                                       const std::filesystem::path& workdir);

}  // namespace zelt::git_sync
