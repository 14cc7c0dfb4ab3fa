#pragma once
// First-run seed data: the built-in text, or seed.sql in the data directory.
#include <filesystem>

#include "core/core.h"

namespace zelt {

// Seeds the database while `organizations` is empty (or cannot be counted).
// Failures are logged and never stop start-up. Afterwards, on every path, the
// connection is made sound again: a transaction the seed text left open is
// closed and foreign-key enforcement is switched back on.
void load_seed_data(Core& core, const std::filesystem::path& data_dir);

}  // namespace zelt
