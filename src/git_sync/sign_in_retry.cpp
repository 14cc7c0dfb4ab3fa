/*
 * Clears the back-off of every space under one lock on the sync states, and drops a last error
 * only when its text reads as a sign-in rejection.
 */
#include "git_sync/sign_in_retry.h"

#include "git_sync/sign_in_rejection.h"
#include "sync/space/sync_states.h"

namespace zelt::git_sync {

void retry_spaces_after_sign_in(Core& core) {
  auto states = sync::lock_sync_states(core);
  for (auto& [space_id, entry] : states->entries) {
    entry.next_attempt_at.reset();
    entry.retry_now = true;
    if (entry.last_error && is_sign_in_rejection(*entry.last_error)) entry.last_error.reset();
  }
}

}  // namespace zelt::git_sync
