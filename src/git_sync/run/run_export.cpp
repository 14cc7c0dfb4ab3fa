/*
 * Runs the export step in two stages on the request's database: documents without a hash are
 * hashed first, then the space is written into the working tree through a folder target. A missing
 * result is turned into an error, so the caller gets either a report or an exception.
 */
#include "git_sync/run/run_export.h"

#include "core/core.h"
#include "core/error.h"
#include "git_sync/sync_dirs.h"
#include "sync/export/document_hashes.h"
#include "sync/export/export_context.h"
#include "sync/export/space_export.h"
#include "sync/tree/folder_target.h"

namespace zelt::git_sync {

sync::ExportReport export_result_or_not_started(std::optional<sync::ExportReport> result) {
  if (!result) throw AppError::other("Export did not start");
  return std::move(*result);
}

sync::ExportReport export_working_tree(Core& core, const GitSyncRequest& request,
                                       const std::filesystem::path& workdir) {
  // The request is const, so both stages work on one copy of its runner.
  sync::DatabaseRunner database = request.database;
  sync::hash_unhashed_documents(database, request.app_data_dir, request.space_id);

  sync::ExportContext context;
  context.repository_folder = workdir;
  context.space_id = request.space_id;
  context.data_dir = request.app_data_dir;
  context.app_version = request.app_version;
  context.progress = request.progress;
  context.part_threshold = sync::kPartThreshold;
  context.machine = request.machine;
  context.include = request.config.include;
  context.track_removals = true;
  context.fresh_start = false;
  context.record_bookkeeping = true;
  context.marks_file = request.sync_folder.dir / kExportMarksFile;
  // The context keeps only a pointer, so the core has to outlive the export.
  context.clock = &core.clock();

  sync::FolderTarget target(workdir);
  std::optional<sync::ExportReport> result = sync::export_space(database, target, context);
  return export_result_or_not_started(std::move(result));
}

}  // namespace zelt::git_sync
