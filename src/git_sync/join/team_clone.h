#pragma once
// Taking a team space's repository into a folder of its own before anything of
// it is kept: its branch fetched and checked out, then what it says about the
// space and about the person joining. Blocking.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "git_sync/git_config.h"
#include "sync/tree/metadata_files.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct TeamClone {
  sync::SpaceFile space;
  std::optional<sync::MemberFile> member;  // none: missing, unreadable or not a member file
};

// Clones into `dir` (made with its parents). Throws the git errors, AppError
// Other "This repository is empty: the team space has not been sent to it
// yet." without the branch, the space file's own errors, and "This repository
// is not a Zelt team space. A personal repository is connected in Settings,
// under Sync." without space.json.
TeamClone clone_team_repository(Core& core, const std::filesystem::path& dir, const GitConfig& config,
                                const std::optional<std::string>& token, std::string_view person_id);

}  // namespace zelt::git_sync
