/*
 * Serves the sync card of a space. The configuration and the overview are read in the same way:
 * own_sync_dir checks the space and finds its folder, then the reading runs through
 * run_blocking_work. Test, update and disconnect hand their decoded arguments straight to
 * git_sync. The test takes an address and no space, so it can run before anything is connected.
 */
#include "commands/git_sync/sync_card.h"

#include "core/blocking_work.h"
#include "commands/git_sync/auto_sync.h"
#include "commands/git_sync/sync_args.h"
#include "commands/git_sync/update_args.h"
#include "git_sync/card/config_view.h"
#include "git_sync/card/repository_disconnect.h"
#include "git_sync/card/repository_overview.h"
#include "git_sync/card/repository_test.h"
#include "git_sync/card/repository_update.h"
#include "git_sync/sync_dirs.h"
#include "sync/space/own_space.h"

namespace zelt::commands {

namespace {

struct OwnSyncDir {
  std::filesystem::path data_dir;
  git_sync::SpaceSyncDir space;
};

// Returns both paths because the readers need the data directory as well as the space's folder.
// The space is resolved from data_dir before data_dir is moved into the result, so that order must
// stay.
OwnSyncDir own_sync_dir(Core& core, const std::string& space_id) {
  sync::ensure_own_space(core, space_id);
  auto data_dir = resolve_app_data_dir(core);
  auto space = git_sync::resolve_space_sync_dir(core, data_dir, space_id);
  return {std::move(data_dir), std::move(space)};
}

}  // namespace

Json git_sync_config(CallContext& ctx) {
  auto args = ctx.args<SpaceArgs>();
  Core& core = ctx.core();
  const auto own = own_sync_dir(core, args.org_id);
  return run_blocking_work(core, "Config task failed",
                           [&] { return git_sync::read_config_view(core, own.data_dir, own.space.dir); });
}

Json git_sync_test(CallContext& ctx) {
  auto args = ctx.args<TestArgs>();
  const auto outcome = git_sync::test_repository(
      ctx.core(), {.remote = args.remote, .branch = args.branch, .username = args.username, .token = args.token});
  return git_sync::repository_test_json(outcome);
}

Json git_sync_status(CallContext& ctx) {
  auto args = ctx.args<SpaceArgs>();
  Core& core = ctx.core();
  const auto own = own_sync_dir(core, args.org_id);
  return run_blocking_work(core, "Status task failed", [&] {
    return git_sync::read_repository_overview(core, own.data_dir, own.space.dir, args.org_id);
  });
}

Json git_sync_update(CallContext& ctx) {
  auto args = ctx.args<UpdateArgs>();
  const auto saved = git_sync::update_space_repository(
      ctx.core(), {.org_id = args.org_id, .config = args.config, .token = args.token});
  // The reply carries the configuration as saved, not as sent, and for the token only whether
  // there is one, not its text.
  return git_sync::git_config_reply_json(saved.config, saved.has_token);
}

Json git_sync_disconnect(CallContext& ctx) {
  auto args = ctx.args<SpaceArgs>();
  git_sync::disconnect_space_repository(ctx.core(), args.org_id);
  return nullptr;
}

}  // namespace zelt::commands
