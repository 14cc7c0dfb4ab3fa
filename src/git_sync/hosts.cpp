/*
 * Derives the GitHub web host and address from the hosts setting, and joins addresses with a
 * single slash between the parts.
 */
#include "git_sync/hosts.h"

#include "git_sync/remotes.h"

namespace zelt::git_sync {

std::string github_web_host(const HostsConfig& hosts) { return https_host(hosts.github_web).value_or(""); }

std::string github_web_address(const HostsConfig& hosts) { return "https://" + github_web_host(hosts) + "/"; }

std::string join_url(std::string_view base, std::string_view path) {
  while (base.ends_with('/')) base.remove_suffix(1);
  while (path.starts_with('/')) path.remove_prefix(1);
  std::string out(base);
  out += '/';
  out += path;
  return out;
}

}  // namespace zelt::git_sync
