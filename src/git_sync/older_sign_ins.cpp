/*
 * Looks in the keychain under the old address keys and files what it finds under the current ones.
 * The remote asked for comes before the personal space's, and each candidate passes a host check,
 * a read, the choice of a new key and a move. The loop ends at the first secret that serves the
 * remote; a token typed for another repository is moved but not returned.
 */
#include "git_sync/older_sign_ins.h"

#include <vector>

#include "core/core.h"
#include "core/utf8_text.h"
#include "git_sync/git_config.h"
#include "git_sync/hosts.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/remotes.h"
#include "git_sync/sign_in_keys.h"
#include "git_sync/sync_dirs.h"

namespace zelt::git_sync {

bool is_device_flow_secret(std::string_view secret) {
  if (secret.starts_with('{')) return true;
  return secret.size() >= 4 &&
         (secret.starts_with(kGithubOauthTokenPrefix) || secret.starts_with(kGithubUserToServerTokenPrefix));
}

std::optional<std::string> move_older_sign_ins(Core& core, const std::filesystem::path& data_dir,
                                               std::string_view remote) {
  const HostsConfig& hosts = core.config().hosts;
  const std::string github = github_web_host(hosts);
  std::vector<std::string> candidates{std::string(trim_white_space(remote))};
  if (auto personal = load_git_config(personal_sync_dir(data_dir))) candidates.push_back(personal->remote);

  for (const std::string& candidate : candidates) {
    const auto host = https_host(candidate);
    // The `empty` test keeps a hosts setting without a GitHub web host from matching.
    if (!host || github.empty() || *host != github) continue;
    const std::string old_key(trim_white_space(candidate));
    auto secret = read_keychain_secret(core, old_key);
    if (!secret) continue;

    const bool shared = is_device_flow_secret(*secret);
    const std::string new_key =
        shared ? github_web_address(hosts) : derive_typed_token_key(candidate, hosts).value_or(old_key);
    // Equal keys must skip the move, because writing and then deleting the same entry would lose
    // the secret.
    if (new_key != old_key) {
      try {
        write_keychain_secret(core, new_key, *secret);
        delete_keychain_secret(core, old_key);
      } catch (const std::exception&) {
        // The old entry stays; the next read tries again.
      }
    }
    if (shared || same_repository(candidate, remote)) return secret;
  }
  return std::nullopt;
}

}  // namespace zelt::git_sync
