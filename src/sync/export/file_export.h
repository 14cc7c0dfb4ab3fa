#pragma once
// The second step of an export: the files of the space's documents, the figures
// cut from them, chat attachments and the workspace folder, put into the tree
// (split into pieces above the part threshold). Runs without the database
// guard: it reads only the data directory and the ExportState.
#include "sync/export/export_context.h"
#include "sync/tree/export_target.h"

namespace zelt::sync {

// AppError Io on the first failure of listing, reading or of the target.
void export_space_files(ExportTarget& target, const ExportContext& context, ExportState& state);

}  // namespace zelt::sync
