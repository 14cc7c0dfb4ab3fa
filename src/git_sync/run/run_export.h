#pragma once
// The export step of a git sync: the space's records and files written over
// the repository's working tree, what disappeared locally removed from it.
#include <filesystem>
#include <optional>

#include "git_sync/run/git_sync_run.h"
#include "sync/space/sync_reports.h"

namespace zelt::git_sync {

// The export's result, or AppError Other "Export did not start" when there is none.
sync::ExportReport export_result_or_not_started(std::optional<sync::ExportReport> result);

// Hashes the space's unhashed documents, then exports the space into the
// working tree. Throws the first step's AppError (Database or Io).
sync::ExportReport export_working_tree(Core& core, const GitSyncRequest& request,
                                       const std::filesystem::path& workdir);

}  // namespace zelt::git_sync
