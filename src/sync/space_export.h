#pragma once
// One export of a space into a sync tree, as the bundle export and the git sync
// run it: the records under the database guard, the files without it, and the
// closing step under the guard again, all with one ExportState. The caller holds
// the sync lock for the whole export and, for a ZipTarget, finishes the bundle
// afterwards.
#include "sync/database_runner.h"
#include "sync/export_context.h"
#include "sync/export_target.h"
#include "sync/sync_reports.h"

namespace zelt::sync {

// The finished report, or the first step's error (AppError Database or Io).
ExportReport export_space(DatabaseRunner& runner, ExportTarget& target, const ExportContext& context);

}  // namespace zelt::sync
