#pragma once
// The member files of a team space's branch as the team's repository holds it
// now, for settling a pending leave: who the repository says is in the space.
// Only the remote-tracking branch moves; the local branch, HEAD and the working
// tree stay as they are. Nothing here grants access: callers decide what a
// member file may change.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "git_sync/git_config.h"
#include "git_sync/remote/git_network.h"
#include "sync/tree/metadata_files.h"

namespace zelt::team {

// Fetches the configured branch into <sync folder>/repo and reads the readable
// members/*.json blobs of its tip, in tree order; others are skipped. Empty
// when the remote has no such branch or the tip has no `members` folder. A
// token is only ever sent to an https remote (require_https_remote's sentence
// otherwise, before any request). Holds the sync folder's lock meanwhile
// ("A sync is already running" while another process holds it). Throws
// AppError: the fetch's own, or describe_git_error's.
std::vector<sync::MemberFile> read_remote_member_files(const std::filesystem::path& sync_folder,
                                                       const git_sync::GitConfig& config,
                                                       const std::optional<std::string>& token,
                                                       const git_sync::GitNetwork& network);

}  // namespace zelt::team
