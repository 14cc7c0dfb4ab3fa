#pragma once
// The log target of the git synchronisation's warnings.
#include <string_view>

namespace zelt::git_sync {

inline constexpr std::string_view kGitSyncLogTarget = "zelt_desktop_lib::commands::git_sync";

}  // namespace zelt::git_sync
