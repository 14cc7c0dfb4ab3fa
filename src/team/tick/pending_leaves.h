#pragma once
// Which team spaces of this computer have a leave waiting to be settled: a
// sync folder named by a UUID text that holds a regular `leaving` file.
#include <filesystem>
#include <string>
#include <vector>

namespace zelt::team {

// The space ids in byte order. A marker that is a link does not count; a
// folder that cannot be listed gives none. Never fails.
std::vector<std::string> list_pending_leaves(const std::filesystem::path& data_dir);

}  // namespace zelt::team
