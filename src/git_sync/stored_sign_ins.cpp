/*
 * Finds the keychain entries that may hold a remote's sign-in, and reads, writes and deletes them.
 * Reads try the typed key, then the sign-in key, then a fallback that depends on the host, while
 * writes go to the sign-in key alone. Nothing is remembered between calls: each answer asks the
 * keychain again, so the key found for a remote can change once an entry is written or deleted.
 */
#include "git_sync/stored_sign_ins.h"

#include <vector>

#include "core/core.h"
#include "git_sync/hosts.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/older_sign_ins.h"
#include "git_sync/remotes.h"
#include "git_sync/sign_in_keys.h"
#include "git_sync/sync_dirs.h"

namespace zelt::git_sync {

namespace {

const HostsConfig& hosts_of(const Core& core) { return core.config().hosts; }

// Folders compared component by component; a trailing separator does not count.
std::filesystem::path comparable(const std::filesystem::path& p) {
  // Works on the text of the path alone, so links are not resolved. "/d/sync/" has an empty file
  // name and becomes its parent "/d/sync"; the root, which has no file name either, stays as it
  // is.
  std::filesystem::path n = p.lexically_normal();
  if (!n.has_filename() && n.has_parent_path() && n != n.root_path()) n = n.parent_path();
  return n;
}

}  // namespace

std::string derive_stored_sign_in_key(Core& core, std::string_view remote) {
  const std::string key = derive_sign_in_key(remote, hosts_of(core));
  // Returned without asking the keychain, since no GitLab key can take this one's place.
  if (key == github_web_address(hosts_of(core))) return key;
  if (has_keychain_secret(core, key)) return key;
  if (auto gitlab = derive_gitlab_sign_in_key(remote, hosts_of(core)); gitlab && has_keychain_secret(core, *gitlab))
    return *gitlab;
  // With no entry under either key the answer is still a key, so a result here does not mean that
  // a sign-in exists.
  return key;
}

std::optional<std::string> read_stored_secret(Core& core, const std::filesystem::path& data_dir,
                                              std::string_view remote) {
  const HostsConfig& hosts = hosts_of(core);
  if (auto typed = derive_typed_token_key(remote, hosts))
    if (auto secret = read_keychain_secret(core, *typed)) return secret;
  const std::string key = derive_sign_in_key(remote, hosts);
  if (auto secret = read_keychain_secret(core, key)) return secret;
  // The last step on this host: when the move finds nothing, the GitLab key is not tried.
  if (key == github_web_address(hosts)) return move_older_sign_ins(core, data_dir, remote);
  if (auto gitlab = derive_gitlab_sign_in_key(remote, hosts)) return read_keychain_secret(core, *gitlab);
  return std::nullopt;
}

std::optional<StoredSignIn> read_stored_sign_in(Core& core, const std::filesystem::path& data_dir,
                                                std::string_view remote) {
  auto secret = read_stored_secret(core, data_dir, remote);
  if (!secret) return std::nullopt;
  // Nothing stored and an unreadable entry both come back as none, so a caller that must tell them
  // apart needs read_stored_secret.
  return parse_stored_sign_in(*secret);
}

std::optional<std::string> read_stored_token(Core& core, const std::filesystem::path& data_dir,
                                             std::string_view remote) {
  auto sign_in = read_stored_sign_in(core, data_dir, remote);
  if (!sign_in) return std::nullopt;
  return std::move(sign_in->token);
}

void write_secret_for_remote(Core& core, std::string_view remote, std::string_view secret) {
  write_keychain_secret(core, derive_sign_in_key(remote, hosts_of(core)), secret);
}

void write_stored_sign_in(Core& core, std::string_view remote, const StoredSignIn& sign_in) {
  delete_typed_token(core, remote);
  write_secret_for_remote(core, remote, stored_sign_in_text(sign_in));
}

void delete_typed_token(Core& core, std::string_view remote) {
  if (auto typed = derive_typed_token_key(remote, hosts_of(core))) delete_keychain_secret(core, *typed);
}

void forget_stored_token(Core& core, std::string_view remote) {
  if (auto typed = derive_typed_token_key(remote, hosts_of(core)); typed && has_keychain_secret(core, *typed)) {
    // Stops after the typed token, so a sign-in stored under another key of the remote stays and
    // is what the next read finds.
    delete_keychain_secret(core, *typed);
    return;
  }
  // This may be the entry of a whole GitLab server, which other spaces can be using;
  // is_sign_in_key_shared is the question to ask beforehand.
  delete_keychain_secret(core, derive_stored_sign_in_key(core, remote));
}

bool is_sign_in_key_shared(Core& core, const std::filesystem::path& data_dir, const std::filesystem::path& sync_dir,
                           std::string_view remote) {
  // Typed tokens play no part in the comparison, because derive_stored_sign_in_key does not look
  // at them.
  const std::string key = derive_stored_sign_in_key(core, remote);
  std::vector<std::filesystem::path> folders;
  for (const std::string& id : list_team_space_dirs(data_dir)) folders.push_back(team_sync_root(data_dir) / id);
  folders.push_back(personal_sync_dir(data_dir));
  // Both sides go through comparable, or a trailing separator on sync_dir would make the space
  // count as another user of its own sign-in.
  const std::filesystem::path skipped = comparable(sync_dir);
  for (const auto& folder : folders) {
    if (comparable(folder) == skipped) continue;
    // The personal folder is in the list whether or not it exists, so a folder without a
    // configuration is simply passed over.
    auto config = load_git_config(folder);
    if (config && derive_stored_sign_in_key(core, config->remote) == key) return true;
  }
  return false;
}

bool has_stored_token(Core& core, const std::filesystem::path& data_dir, std::string_view remote) {
  const HostsConfig& hosts = hosts_of(core);
  const auto typed = derive_typed_token_key(remote, hosts);
  if (typed && has_keychain_secret(core, *typed)) return true;
  if (has_keychain_secret(core, derive_sign_in_key(remote, hosts))) return true;
  if (auto gitlab = derive_gitlab_sign_in_key(remote, hosts); gitlab && has_keychain_secret(core, *gitlab))
    return true;
  if (!typed) return false;
  // The keys asked above have all missed, so what this read can still bring up is an older entry.
  return read_stored_secret(core, data_dir, remote).has_value();
}

std::string host_kind_for_remote(Core& core, std::string_view remote) {
  std::string kind = classify_host_kind(remote, hosts_of(core));
  // A kind that the address already settles stands, even when a GitLab sign-in is stored; only
  // "other" is looked into further.
  if (kind != "other") return kind;
  if (auto gitlab = derive_gitlab_sign_in_key(remote, hosts_of(core)); gitlab && has_keychain_secret(core, *gitlab))
    return "gitlab";
  return kind;
}

std::string effective_host_kind(Core& core, const GitConfig& config) {
  std::string kind = host_kind_for_remote(core, config.remote);
  // The configured kind comes last and counts only when it says "gitlab"; any other value there
  // changes nothing.
  if (kind == "other" && config.host_kind == "gitlab") return "gitlab";
  return kind;
}

}  // namespace zelt::git_sync
