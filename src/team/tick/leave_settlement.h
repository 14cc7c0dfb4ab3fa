#pragma once
// Settling one pending leave from what the team's repository says of the
// person: the leave arrived ("removed" in their member file) and the space's
// data comes off this computer, or it did not and the person is a member again.
// The caller holds the sync lock and not the database guard.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "git_sync/git_config.h"
#include "git_sync/sync_dirs.h"
#include "sync/tree/metadata_files.h"
#include "team/membership_event.h"

namespace zelt {
class Core;
}

namespace zelt::team {

inline constexpr std::string_view kTeamLeaveLogTarget = "zelt_desktop_lib::commands::team_leave";

// What the leave phase gathered of a pending leave before it took the sync lock.
struct PendingLeave {
  std::string space_id;
  std::optional<git_sync::SpaceSyncDir> sync_dir;
  std::optional<git_sync::GitConfig> config;
  std::optional<std::string> token;
};

// The sync folder, git.json, and a token only when the remote is https: a
// token never goes to any other address. Never fails.
PendingLeave prepare_pending_leave(Core& core, const std::filesystem::path& data_dir, std::string_view space_id);

// The role a person gets back when their leave is undone: the one their member
// file in the repository gives when that file is active as owner or member (a
// file never grants more than that), else the role they had before leaving.
std::string role_after_undoing(const std::optional<sync::MemberFile>& remote, std::string_view previous_role);

enum class LeaveOutcome {
  Left,        // the repository says "removed": marker gone, data gone
  Back,        // the leave did not arrive: the member row is active again
  Stale,       // an unreadable marker, or the row no longer records this leave
  RetryLater,  // a database or repository error: everything kept
};

struct SettledLeave {
  LeaveOutcome outcome = LeaveOutcome::Stale;
  MembershipEvent event;  // for Left and Back
};

// None when the space has no marker path. Never throws: failures end in
// RetryLater, and only a data removal that failed after Left is logged.
std::optional<SettledLeave> settle_pending_leave(Core& core, const std::filesystem::path& data_dir,
                                                 const PendingLeave& leave, std::string_view signed_in_id);

}  // namespace zelt::team
