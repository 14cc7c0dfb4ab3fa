/*
 * Runs the three export steps in a fixed order over one ExportState; an exception from a step
 * skips the rest.
 */
#include "sync/space_export.h"

#include "sync/export_finish.h"
#include "sync/file_export.h"
#include "sync/record_export.h"

namespace zelt::sync {

ExportReport export_space(DatabaseRunner& runner, ExportTarget& target, const ExportContext& context) {
  ExportState state;
  runner([&](db::Connection& conn) { export_space_records(conn, target, context, state); });
  // Outside the runner, so file copying does not hold the database.
  export_space_files(target, context, state);
  return runner([&](db::Connection& conn) { return finish_space_export(conn, target, context, state); });
}

}  // namespace zelt::sync
