/*
 * Runs one git sync with the lock held from before the role check until the run has ended, so a
 * refused team space never reaches run_git_sync.
 */
#include "git_sync/space_sync/locked_run.h"

#include "core/core.h"
#include "core/error.h"
#include "git_sync/space_sync/space_sync_texts.h"
#include "sync/space/space_roles.h"
#include "sync/space/sync_lock.h"
#include "sync/space/sync_states.h"

namespace zelt::git_sync {

bool is_own_space(Core& core, std::string_view space_id) {
  const auto person = sync::get_context_org(core);
  if (!person) return false;
  try {
    // The guard ends with this function, so the role check no longer holds the database when the
    // run starts.
    db::DatabaseGuard guard(core.database());
    return sync::lookup_space_role(guard.conn(), space_id, *person).has_value();
  } catch (const std::exception&) {
    return false;
  }
}

SyncRunReport run_locked_git_sync(Core& core, bool is_team, std::string_view space_id,
                                  const GitSyncRequest& request) {
  // The guard needs its name: an unnamed one would give the lock back at the end of this
  // statement, before the run.
  const sync::SyncLockGuard lock = sync::try_begin_sync(core);
  if (is_team && !is_own_space(core, space_id)) throw AppError::other(std::string(kNotYourSpaceText));
  return run_git_sync(core, request);
}

}  // namespace zelt::git_sync
