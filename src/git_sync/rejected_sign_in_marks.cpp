/*
 * Lifts the rejected-token mark from the sync folders that share a sign-in key, then asks for a
 * retry.
 */
#include "git_sync/rejected_sign_in_marks.h"

#include "core/core.h"
#include "git_sync/git_config_update.h"
#include "git_sync/log_target.h"
#include "git_sync/sign_in_keys.h"
#include "git_sync/sign_in_retry.h"
#include "git_sync/sync_dirs.h"

namespace zelt::git_sync {

void clear_rejected_sign_in_marks(Core& core, const std::filesystem::path& data_dir, std::string_view remote_or_key) {
  const auto& hosts = core.config().hosts;
  const std::string key = derive_sign_in_key(remote_or_key, hosts);
  for (const auto& space : list_sync_dirs(data_dir)) {
    // The handler sits inside the loop, so one folder's failure stops neither the remaining
    // folders nor the retry after them.
    try {
      update_git_config(core, space.dir, [&](GitConfig& config) {
        // Both sides are compared as derived keys, so remotes with different addresses match when
        // they use one sign-in.
        if (!config.token_rejected_at || derive_sign_in_key(config.remote, hosts) != key) return false;
        config.token_rejected_at.reset();
        return true;
      });
    } catch (const std::exception& e) {
      core.log().warn(kGitSyncLogTarget, "sync: could not clear a space's sign-in mark: {}", e.what());
    }
  }
  retry_spaces_after_sign_in(core);
}

}  // namespace zelt::git_sync
