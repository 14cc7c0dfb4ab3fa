#pragma once
// The token of the one GitHub sign-in, as the team commands send it: read on
// the blocking pool for the GitHub web address only, renewed first when due.
#include <filesystem>
#include <optional>
#include <string>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// None when no GitHub sign-in is stored, and also when the reading itself
// failed: the commands then act as without a sign-in.
std::optional<std::string> read_github_token(Core& core, const std::filesystem::path& data_dir);

}  // namespace zelt::git_sync
