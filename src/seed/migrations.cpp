#include "seed/migrations.h"

namespace zelt {

void run_migrations(Core&) {}

}  // namespace zelt
