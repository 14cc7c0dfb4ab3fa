/*
 * Fills the two hook slots of the git sync run with functions that translate its request into the
 * team host's terms. One leads to the membership refresh, the other hands a fetch error on
 * together with the current account.
 */
#include "team/host/team_sync_hooks.h"

#include "core/core.h"
#include "git_sync/run/git_sync_run.h"
#include "git_sync/run/team_sync_hooks.h"
#include "git_sync/stored_sign_ins.h"
#include "sync/space/sync_states.h"
#include "team/host/access_lost.h"
#include "team/host/members_refresh.h"

namespace zelt::team {

namespace {

// The values are matched to the fields by position, and remote and host_kind are both strings, so
// a swapped order would still compile.
HostMembersRequest members_request(Core& core, const git_sync::GitSyncRequest& run) {
  return HostMembersRequest{run.space_id,
                            run.sync_folder.is_team,
                            run.config.remote,
                            git_sync::effective_host_kind(core, run.config),
                            run.token,
                            sync::get_context_org(core)};
}

}  // namespace

void install_team_sync_hooks(Core& core) {
  auto& hooks = git_sync::team_sync_hooks(core);
  hooks.refresh_host_members = [](Core& c, const git_sync::GitSyncRequest& run) {
    // Tested before the request is built, so other spaces skip the lookups of host kind and
    // account.
    if (!run.sync_folder.is_team) return std::optional<HostMembersReport>();
    return refresh_host_members(c, members_request(c, run));
  };
  hooks.fetch_access_lost = [](Core& c, const git_sync::GitSyncRequest& run, const AppError& fetch_error) {
    // This local owns the text the view below points to, so it has to live through the call.
    const auto user = sync::get_context_org(c);
    return note_fetch_access_lost(c, run.space_id, user ? std::optional<std::string_view>(*user) : std::nullopt,
                                  fetch_error);
  };
}

}  // namespace zelt::team
