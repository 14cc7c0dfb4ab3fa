#pragma once
// An export run in two steps of one command's chain (the records, then the
// metadata files and bookkeeping), with the state between them kept in a slot
// that the two steps share.
#include <optional>

#include "core/db/connection.h"
#include "sync/export/export_context.h"
#include "sync/space/sync_reports.h"
#include "sync/tree/export_target.h"

namespace zelt::git_sync {

// Empty before the first step and after the second.
struct ExportSlot {
  std::optional<sync::ExportState> state;
};

// export_space_records into a fresh state, which replaces any state in the
// slot. Its errors are thrown, leaving the slot as it was.
void export_records_stage(db::Connection& conn, sync::ExportTarget& target, const sync::ExportContext& context,
                          ExportSlot& slot);

// Takes the state out of the slot (empty: AppError Other "Export stage lost"),
// finishes the export with it and puts the report into `report`.
void finish_export_stage(db::Connection& conn, sync::ExportTarget& target, const sync::ExportContext& context,
                         ExportSlot& slot, std::optional<sync::ExportReport>& report);

}  // namespace zelt::git_sync
