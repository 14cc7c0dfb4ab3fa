#pragma once
// Brings a database made by any earlier version to the current definition and
// re-makes the triggers that depend on the tables' current columns. Every step
// is safe to repeat; each failure is logged and the next step runs.
#include "core/core.h"

namespace zelt {

// Runs at every start after the full-text indexes. Always finishes; never throws.
void run_migrations(Core& core);

}  // namespace zelt
