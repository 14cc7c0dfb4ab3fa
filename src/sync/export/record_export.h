#pragma once
// The first step of every export of a space: the space's rows as record files,
// then the deletions, restores and moves other computers must learn, and the
// file describing this computer. Fills the ExportState for the file step and the
// closing step; nothing is committed to the bookkeeping here. The caller holds
// the database guard.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/db/connection.h"
#include "sync/export/export_context.h"
#include "sync/tree/export_target.h"

namespace zelt::sync {

// AppError Database or Io on the first failure; what was written stays.
void export_space_records(db::Connection& conn, ExportTarget& target, const ExportContext& context,
                          ExportState& state);

}  // namespace zelt::sync
