/*
 * Resolves the path, then reads the asked range of units as blocking work and answers it as JSON.
 */
#include "commands/readers/doc_read_units.h"

#include "core/blocking_work.h"
#include "commands/files/document_records.h"
#include "commands/readers/resource_folder.h"
#include "documents/app_data_path.h"
#include "documents/units/read_document_units.h"

namespace zelt::commands {

Json doc_read_units(CallContext& ctx) {
  auto args = ctx.args<DocReadUnitsArgs>();
  Core& core = ctx.core();
  const auto file = documents::resolve_existing_app_data_path(core, args.path);
  const auto resources = command_resource_dir(core);
  // The work borrows this function's locals by reference, so it must have ended before they go.
  auto units = run_blocking_work(core, "Reader task panicked", [&] {
    // Obtained inside the work, so it is held for the read but not for the conversion to JSON.
    auto pdfium = documents::pdfium_access(core);
    return documents::read_document_units(pdfium, resources, file, args.unit_start, args.unit_end);
  });
  return documents::to_json(units);
}

}  // namespace zelt::commands
