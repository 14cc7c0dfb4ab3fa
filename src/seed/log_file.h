#pragma once
// The process's one log file target, registered by the set-up.
#include <filesystem>

#include "core/core.h"

namespace zelt {

// Registers the file target "zelt" in `<data>/logs`: level Info and above,
// files of at most 5,000,000 bytes, a full file renamed with its UTC date and
// time and all old files kept. When the folder cannot be made or the file
// cannot be opened, writes "log file unavailable, running without one: {}" to
// standard error and registers nothing. Registers at most once per core.
void register_log_file(Core& core, const std::filesystem::path& data_dir);

}  // namespace zelt
