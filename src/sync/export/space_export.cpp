/*
 * Passes one ExportState by reference through three calls, so that what the record step collects
 * reaches the later ones; an exception from one of them skips the rest, `after` and the report
 * included.
 */
#include "sync/export/space_export.h"

#include "sync/export/export_finish.h"
#include "sync/export/file_export.h"
#include "sync/export/record_export.h"

namespace zelt::sync {

ExportReport export_space(DatabaseRunner& runner, ExportTarget& target, const ExportContext& context,
                          const AfterExport& after) {
  ExportState state;
  runner([&](db::Connection& conn) { export_space_records(conn, target, context, state); });
  export_space_files(target, context, state);
  return runner([&](db::Connection& conn) {
    auto report = finish_space_export(conn, target, context, state);
    if (after) after(conn, report);
    return report;
  });
}

}  // namespace zelt::sync
