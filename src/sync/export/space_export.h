#pragma once
// One export of a space into a sync tree, as the bundle export and the git sync
// run it: the records under the database guard, the files without it, and the
// closing step under the guard again, all with one ExportState. The caller holds
// the sync lock for the whole export and, for a ZipTarget, finishes the bundle
// afterwards.
#include <functional>

#include "sync/space/database_runner.h"
#include "sync/export/export_context.h"
#include "sync/tree/export_target.h"
#include "sync/space/sync_reports.h"

namespace zelt::sync {

// A step that runs under the same database guard right after the closing one,
// given its report (the bundle export records the run there).
using AfterExport = std::function<void(db::Connection&, const ExportReport&)>;

// The finished report, or the first step's error (AppError Database or Io).
ExportReport export_space(DatabaseRunner& runner, ExportTarget& target, const ExportContext& context,
                          const AfterExport& after = {});

}  // namespace zelt::sync
