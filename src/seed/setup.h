#pragma once
// Prepares everything the rest of the program takes for granted: the data
// directory, the log file, the one database connection, schema, tombstone
// triggers, drift repair, seed data, full-text indexes, migrations and the
// attachment janitor. Runs once per process, before any command.
#include "core/core.h"

namespace zelt {

// Throws AppError on the failures that stop start-up (data directory, database
// open and pragmas, schema text, a tombstone trigger); every other step logs and goes on.
void setup_app(Core& core);

}  // namespace zelt
