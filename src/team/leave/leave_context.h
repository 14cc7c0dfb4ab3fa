#pragma once
// What every path of a leave works on, gathered by the command before the
// blocking part, and the sync lock the blocking part waits for.
#include <filesystem>
#include <string>

#include "git_sync/git_config.h"
#include "git_sync/sync_dirs.h"
#include "sync/space/sync_lock.h"

namespace zelt {
class Core;
}

namespace zelt::team {

struct LeaveContext {
  std::filesystem::path data_dir;
  git_sync::SpaceSyncDir sync_dir;  // the team space's, so its id is the space's
  std::string name;                 // the team space's name
  std::string person;               // the signed-in person, who leaves
  git_sync::GitConfig config;       // as the command read it
};

// Waits for the sync lock (about a minute at most); AppError Other "A sync is
// running. Leave again in a moment." when it stays busy.
sync::SyncLockGuard wait_for_leave_lock(Core& core);

}  // namespace zelt::team
