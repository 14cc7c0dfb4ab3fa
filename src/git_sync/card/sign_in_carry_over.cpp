/*
 * Copies the sign-in stored for an old remote to a new one, then drops the old entry unless
 * another space shares it. may_carry_over decides before the sign-in is read. Writing comes before
 * forgetting, so that a failed write leaves the old entry in place.
 */
#include "git_sync/card/sign_in_carry_over.h"

#include "core/core.h"
#include "git_sync/remotes.h"
#include "git_sync/sign_in_keys.h"
#include "git_sync/stored_sign_ins.h"

namespace zelt::git_sync {

namespace {

bool may_carry_over(Core& core, std::string_view old_remote, std::string_view new_remote) {
  const auto& hosts = core.config().hosts;
  if (!is_web_remote(new_remote)) return false;
  if (derive_sign_in_key(new_remote, hosts) == derive_sign_in_key(old_remote, hosts)) return false;
  const auto old_host = https_host(old_remote);
  const auto new_host = https_host(new_remote);
  // Two remotes without an https host would compare equal as empty values, so a missing host is
  // refused first.
  if (!old_host || !new_host || *old_host != *new_host) return false;
  // A sign-in stored under the server's own key must not be moved, since other repositories there
  // may use it.
  const auto server_key = derive_gitlab_sign_in_key(old_remote, hosts);
  return !server_key || *server_key != derive_stored_sign_in_key(core, old_remote);
}

}  // namespace

void carry_sign_in_over(Core& core, const std::filesystem::path& data_dir, const std::filesystem::path& sync_dir,
                        std::string_view old_remote, std::string_view new_remote) {
  if (!may_carry_over(core, old_remote, new_remote)) return;
  const auto sign_in = read_stored_sign_in(core, data_dir, old_remote);
  if (!sign_in) return;
  write_stored_sign_in(core, new_remote, *sign_in);
  if (!is_sign_in_key_shared(core, data_dir, sync_dir, old_remote)) forget_stored_token(core, old_remote);
}

}  // namespace zelt::git_sync
