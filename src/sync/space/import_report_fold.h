#pragma once
// One run may import twice: before its export, and again after its push had
// to merge what another computer pushed meanwhile. Its report tells both as
// one import.
#include "sync/space/sync_reports.h"

namespace zelt::sync {

// Adds what `later` did to `into`: the counts of what was done are summed, the
// rows and warnings follow the earlier ones, `changed` holds if either
// changed; what describes the tree as found (the bundle, the counts of what
// was unchanged or present, the references still awaited) is the later one's.
void fold_import_report(ImportReport& into, ImportReport later);

}  // namespace zelt::sync
