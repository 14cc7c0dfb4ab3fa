/*
 * Splits an export into two database steps so that the files can be written between them. The
 * first fills the slot and the second empties it, so each finish needs its own
 * export_records_stage before it.
 */
#include "git_sync/stages/export_stages.h"

#include <utility>

#include "core/error.h"
#include "sync/export/export_finish.h"
#include "sync/export/record_export.h"

namespace zelt::git_sync {

void export_records_stage(db::Connection& conn, sync::ExportTarget& target, const sync::ExportContext& context,
                          ExportSlot& slot) {
  sync::ExportState state;
  sync::export_space_records(conn, target, context, state);
  slot.state = std::move(state);
}

void finish_export_stage(db::Connection& conn, sync::ExportTarget& target, const sync::ExportContext& context,
                         ExportSlot& slot, std::optional<sync::ExportReport>& report) {
  if (!slot.state) throw AppError::other("Export stage lost");
  sync::ExportState state = std::move(*slot.state);
  // A moved-from optional still counts as filled, so without the reset a second finish would pass
  // the check above.
  slot.state.reset();
  report = sync::finish_space_export(conn, target, context, state);
}

}  // namespace zelt::git_sync
