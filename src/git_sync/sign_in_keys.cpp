/*
 * Derives the key under which a remote's token is kept, and compares remotes by a normalized name.
 * The GitHub web host is tested through the hosts setting, so the same remote can get another key
 * when that setting changes.
 */
#include "git_sync/sign_in_keys.h"

#include "core/utf8_text.h"
#include "git_sync/hosts.h"
#include "git_sync/remotes.h"

namespace zelt::git_sync {

namespace {

std::string_view repository_name(std::string_view remote) {
  std::string_view r = trim_white_space(remote);
  while (r.ends_with('/')) r.remove_suffix(1);
  while (r.ends_with(".git")) r.remove_suffix(4);
  return r;
}

}  // namespace

std::string derive_sign_in_key(std::string_view remote, const HostsConfig& hosts) {
  const std::string github = github_web_host(hosts);
  // An empty GitHub host in the setting matches no remote, which leaves each with its own address
  // as key.
  if (auto host = https_host(remote); host && !github.empty() && *host == github) return github_web_address(hosts);
  return std::string(trim_white_space(remote));
}

std::optional<std::string> derive_typed_token_key(std::string_view remote, const HostsConfig& hosts) {
  if (derive_sign_in_key(remote, hosts) != github_web_address(hosts)) return std::nullopt;
  return "typed:" + std::string(repository_name(remote));
}

std::optional<std::string> derive_gitlab_sign_in_key(std::string_view remote, const HostsConfig& hosts) {
  auto base = derive_gitlab_base_url(remote);
  if (!base) return std::nullopt;
  const std::string github = github_web_host(hosts);
  if (*base == "https://" + github || *base == "https://www." + github) return std::nullopt;
  return format_gitlab_sign_in_key(*base);
}

std::string format_gitlab_sign_in_key(std::string_view base_address) {
  while (base_address.ends_with('/')) base_address.remove_suffix(1);
  return "gitlab:" + std::string(base_address) + "/";
}

bool same_repository(std::string_view a, std::string_view b) {
  return ascii_lower(repository_name(a)) == ascii_lower(repository_name(b));
}

}  // namespace zelt::git_sync
