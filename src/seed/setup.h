#pragma once
// Prepares everything the rest of the program takes for granted: the data
// directory, the log file, the one database connection, schema, seed data,
// full-text indexes, migrations and the attachment janitor.
#include "core/core.h"

namespace zelt {

// Throws AppError on the failures that stop start-up; every other step logs and goes on.
void setup_app(Core& core);

}  // namespace zelt
