/*
 * Handles who is signed in, a space's automatic sync switch and its status. The two setters change
 * the state first, then compute the status, publish it and return the same value, so listeners and
 * caller agree. The query computes and returns without publishing.
 */
#include "commands/git_sync/auto_sync.h"

#include <atomic>

#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/auto_sync/auto_sync_loop.h"
#include "git_sync/git_config.h"
#include "git_sync/git_config_update.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_status.h"
#include "sync/space/own_space.h"
#include "sync/space/sync_states.h"

namespace zelt {

namespace {

struct AutoSyncStart {
  std::atomic<bool> started{false};
};

}  // namespace

// exchange returns the previous value: the first caller gets false and so claims the start, later
// ones get true. Nothing here resets the flag, so signing out and in again starts no second loop.
bool claim_auto_sync_start(Core& core) { return !core.state<AutoSyncStart>().started.exchange(true); }

namespace commands {

Json git_sync_set_context(CallContext& ctx) {
  auto args = ctx.args<ContextArgs>();
  Core& core = ctx.core();
  std::string space_id;
  // An absent or blank org_id clears the context, and the status is then computed for an empty
  // space_id.
  if (!args.org_id || trim_white_space(*args.org_id).empty()) {
    sync::set_context_org(core, std::nullopt);
  } else {
    space_id = *args.org_id;  // kept as given, not trimmed
    sync::set_context_org(core, space_id);
    // Comes after the context is set, so the loop finds it from its first pass.
    if (claim_auto_sync_start(core)) git_sync::start_auto_sync_loop(core);
  }
  auto status = git_sync::compute_sync_status(core, space_id);
  git_sync::publish_sync_status(core, status);
  return status.to_json();
}

Json git_sync_set_auto(CallContext& ctx) {
  auto args = ctx.args<AutoArgs>();
  Core& core = ctx.core();
  // Checked before the configuration is touched, so a refused space keeps its setting.
  sync::ensure_own_space(core, args.org_id);
  auto data_dir = resolve_app_data_dir(core);
  auto dir = git_sync::resolve_space_sync_dir(core, data_dir, args.org_id);
  auto config = git_sync::update_git_config(core, dir.dir, [&](git_sync::GitConfig& c) {
    c.auto_sync = args.auto_sync;
    return true;
  });
  // Without a configuration the command stops here, with no retry marked and no status published.
  if (!config) throw AppError::other("Sync is off");
  // Switched on: the next automatic pass syncs the space at once.
  if (args.auto_sync) sync::lock_sync_states(core)->entry(args.org_id).retry_now = true;
  auto status = git_sync::compute_sync_status(core, args.org_id);
  git_sync::publish_sync_status(core, status);
  return status.to_json();
}

Json git_sync_status_now(CallContext& ctx) {
  auto args = ctx.args<SpaceArgs>();
  sync::ensure_own_space(ctx.core(), args.org_id);
  return git_sync::compute_sync_status(ctx.core(), args.org_id).to_json();
}

}  // namespace commands

}  // namespace zelt
